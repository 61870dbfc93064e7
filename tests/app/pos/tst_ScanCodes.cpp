/*
 * Follows a scanned code from single keystrokes to a cart line, and tests the quick quantity entry
 * beside it. KeystrokeBuffer decides whether keys came fast enough to be a scan,
 * ScaleBarcodeParser splits a scale label into product code and value, and ScanHandler uses such
 * labels or a plain lookup to fill the cart. The tests replace the clock and the product lookup
 * with lambdas, so timing and stock are exact. Slots ending in _data supply the rows, and the slot
 * of the same name runs once for each.
 */
#include "CartRows.h"

#include "app/i18n/Translator.h"
#include "app/shell/KeystrokeBuffer.h"
#include "app/pos/QuickQuantityEntry.h"
#include "app/pos/ScaleBarcodeParser.h"
#include "app/pos/ScanHandler.h"

#include <QtTest>

using namespace cartrows;

namespace {

// Sets just the four fields these tests depend on and leaves the others at their defaults.
// decimals is the number of value digits after the point, so it sets the divisor: 3 means 1000, 2
// means 100.
DigitalScale scale(const QString &name, const QString &prefix, const QString &type, int decimals)
{
    DigitalScale s;
    s.name = name;
    s.prefix = prefix;
    s.valueType = type;
    s.decimalPlaces = decimals;
    return s;
}

} // namespace

class TestScanCodes : public QObject
{
    Q_OBJECT

private slots:
    void scaleBarcodes_data()
    {
        QTest::addColumn<QList<DigitalScale>>("scales");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<QString>("scaleName");
        QTest::addColumn<QString>("productCode");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("unitPrice"); // -1: none

        const QList<DigitalScale> weight{scale("W", "21", "weight", 3)};
        const QList<DigitalScale> price{scale("P", "21", "price", 2)};
        // A label is the prefix, five product digits and five value digits, with one optional
        // digit at the end that is not part of the value. Here 21, 00123, 01500 and 0 give 1500 /
        // 1000 = 1.5. With this prefix only 12 or 13 digits fit, so the rows with 11 and 14 are
        // refused.
        QTest::newRow("weight, L+1 digits") << weight << "2100123015000" << true << "W" << "00123" << 1.5 << -1.0;
        QTest::newRow("weight, L digits") << weight << "210012301500" << true << "W" << "00123" << 1.5 << -1.0;
        QTest::newRow("value digits 00150") << weight << "2100123001500" << true << "W" << "00123" << 0.15 << -1.0;
        QTest::newRow("11 digits") << weight << "21001230150" << false << "" << "" << 0.0 << -1.0;
        QTest::newRow("14 digits") << weight << "21001230150000" << false << "" << "" << 0.0 << -1.0;
        // The same digits on a price scale mean 1500 / 100 = 15.00 for one piece: the quantity is
        // fixed at 1 and the value becomes the unit price.
        QTest::newRow("price scale") << price << "2100123015000" << true << "P" << "00123" << 1.0 << 15.0;
        QTest::newRow("a letter") << weight << "21001230150A0" << false << "" << "" << 0.0 << -1.0;
        QTest::newRow("other prefix") << weight << "2200123015000" << false << "" << "" << 0.0 << -1.0;
        QTest::newRow("trimmed") << weight << "  2100123015000 " << true << "W" << "00123" << 1.5 << -1.0;
        QTest::newRow("no scales") << QList<DigitalScale>{} << "2100123015000" << false << "" << "" << 0.0 << -1.0;
        // Prefixes 2 and 21: the longer one is tried first, whatever the name order.
        const QList<DigitalScale> both{scale("A short", "2", "price", 2), scale("B long", "21", "weight", 3)};
        QTest::newRow("longest prefix first") << both << "2100123015000" << true << "B long" << "00123" << 1.5 << -1.0;
        // The layout shifts with the prefix length: 2, 01234, 56789 and a final 0, so 56789 / 100
        // = 567.89. The code does not start with 21, which leaves only the short prefix to match.
        QTest::newRow("short prefix") << both << "201234567890" << true << "A short" << "01234" << 1.0 << 567.89;
        // A prefix of blanks must not act as one that matches every code, or ordinary barcodes
        // would be read as labels.
        DigitalScale blank = scale("Blank", " ", "weight", 3);
        QTest::newRow("blank prefix skipped") << QList<DigitalScale>{blank} << "2100123015000" << false << "" << "" << 0.0 << -1.0;
    }
    void scaleBarcodes()
    {
        QFETCH(QList<DigitalScale>, scales);
        QFETCH(QString, code);
        QFETCH(bool, decoded);
        const std::optional<ScaleBarcode> result = ScaleBarcodeParser::parse(code, scales);
        QCOMPARE(result.has_value(), decoded);
        // Refused codes have no fields to compare, so the remaining columns of those rows are only
        // fillers.
        if (!result)
            return;
        QTEST(result->scale.name, "scaleName");
        QTEST(result->productCode, "productCode");
        QTEST(result->quantity, "quantity");
        QTEST(result->unitPrice.value_or(-1), "unitPrice");
    }

    void keystrokeBuffer_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("gaps"); // ms before each key
        QTest::addColumn<QString>("code");    // empty: nothing looked up

        QTest::newRow("30 ms apart") << QStringList{"1", "2", "3", "\r"} << QList<int>{0, 30, 30, 30} << "123";
        // A gap over the limit starts the buffer again with the late key. Only the 3 is left when
        // Enter arrives, which is too short for a code.
        QTest::newRow("80 ms before the 3") << QStringList{"1", "2", "3", "\r"} << QList<int>{0, 30, 80, 30} << "";
        // The limit is 60 ms inclusive and applies to Enter too: 61 ms before it drops the code,
        // while the next row passes with 60 throughout.
        QTest::newRow("slow Enter") << QStringList{"1", "2", "3", "\r"} << QList<int>{0, 30, 30, 61} << "";
        QTest::newRow("60 ms is still a scan") << QStringList{"1", "2", "3", "\r"} << QList<int>{0, 60, 60, 60} << "123";
        // Three characters are the shortest code accepted, so two fast keys and Enter look nothing
        // up.
        QTest::newRow("two characters") << QStringList{"1", "2", "\r"} << QList<int>{0, 10, 10} << "";
        QTest::newRow("Arabic-Indic digits") << QStringList{"٦", "٢", "٩", "٠", "\r"} << QList<int>{0, 5, 5, 5, 5} << "6290";
        QTest::newRow("Persian digits") << QStringList{"۱", "۲", "۳", "\r"} << QList<int>{0, 5, 5, 5} << "123";
        // Slow typing ahead of a scan must not leak into the code: the 300 ms gap before the 4
        // discards what came before it.
        QTest::newRow("typing then a scan") << QStringList{"a", "b", "4", "5", "6", "\r"} << QList<int>{0, 200, 300, 10, 10, 10} << "456";
    }
    void keystrokeBuffer()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, gaps);
        QFETCH(QString, code);
        qint64 now = 1000;
        // The buffer reads its time from this variable, so the test never sleeps and each gap is
        // exact to the millisecond.
        KeystrokeBuffer buffer([&now] { return now; });
        std::optional<QString> finished;
        for (int i = 0; i < keys.size(); ++i) {
            now += gaps[i];
            if (auto result = buffer.key(keys[i]))
                finished = result;
        }
        QCOMPARE(finished.value_or(QString()), code);
        // Enter empties the buffer whether or not it produced a code, so nothing carries over into
        // the next scan.
        QVERIFY(buffer.buffer().isEmpty());
    }

    void scanOutcomes()
    {
        QHash<QString, SaleProduct> rows;
        SaleProduct boxed = product(1, 3, 24);
        boxed.name = "Juice";
        // Copied after the name is set, so the box shares the id, name and stock of 24 with the
        // single juice and differs only in its matched unit.
        SaleProduct packed = boxed;
        packed.matchedUnit = pack(4, 12, 30, "box");
        SaleProduct loose = product(2, 8, 0.5);
        loose.name = "Rice";
        loose.unitIsFraction = true;
        SaleProduct parent = product(3, 0);
        parent.name = "Shirt";
        parent.productType = "variation";
        SaleProduct weighed = product(5, 20, 10);
        weighed.name = "Cheese";
        rows.insert("JUICE", boxed);
        rows.insert("BOX", packed);
        rows.insert("RICE", loose);
        rows.insert("SHIRT", parent);
        rows.insert("00123", weighed);

        Cart cart(settings(0.25));
        // Stands in for the product lookup, ignoring case and outer blanks. It reads rows by the
        // upper-case keys inserted above.
        ScanHandler handler(cart, [&rows](const QString &code) -> std::optional<SaleProduct> {
            const QString key = code.trimmed().toUpper();
            return rows.contains(key) ? std::optional<SaleProduct>(rows.value(key)) : std::nullopt;
        });
        handler.setScales({scale("W", "21", "weight", 3)});
        SaleProduct picked;
        handler.setVariantPickerOpener([&picked](const SaleProduct &p) { picked = p; });

        ScanResult result = handler.handleScannedCode("box");
        QVERIFY(result.ok);
        QCOMPARE(result.message, QStringLiteral("Juice (box)"));
        QCOMPARE(cart.lines()[0].unitFactor, 12.0);
        QVERIFY(handler.handleScannedCode("box").ok);
        // Stock is counted in base units: two boxes of 12 use up all 24, so a third would need 36.
        result = handler.handleScannedCode("box"); // 36 > 24
        QVERIFY(!result.ok);
        QCOMPARE(result.toastMs, 2000);

        // A product sold in fractions grows by the 0.25 given to settings(). Two scans reach the
        // stock of 0.5, and the third is refused without changing the line.
        QVERIFY(handler.handleScannedCode("rice").ok);
        QVERIFY(handler.handleScannedCode("rice").ok);
        QVERIFY(!handler.handleScannedCode("rice").ok);
        QCOMPARE(cart.lines().last().quantity, 0.5);

        const int before = int(cart.lines().size());
        // A parent product cannot be sold itself. The scan counts as a success because it hands
        // the product to the picker, but no line is added until a variant is chosen.
        result = handler.handleScannedCode("shirt");
        QVERIFY(result.ok);
        QCOMPARE(picked.name, QStringLiteral("Shirt"));
        QCOMPARE(cart.lines().size(), before);

        result = handler.handleScannedCode("nothing");
        QVERIFY(!result.ok);
        QVERIFY(result.message.contains("nothing"));

        // The label splits into 21, 00123, 01500 and 0, so the lookup is asked for 00123 and the
        // line gets 1.5 instead of the usual single piece.
        result = handler.handleScannedCode("2100123015000");
        QVERIFY(result.ok);
        QCOMPARE(cart.lines().last().quantity, 1.5);
        QCOMPARE(cart.lines().last().productId, qint64(5));
        // An unknown product code on a scale label is not retried as a plain code.
        result = handler.handleScannedCode("2199999015000");
        QVERIFY(!result.ok);
        QVERIFY(result.message.contains("99999"));
    }

    // A label that weighs or prices nothing is refused with its own message, whether the
    // product keeps stock or not; the cart stays as it was.
    void zeroScaleLabels_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("allowStock");
        QTest::addColumn<QString>("message");
        const QString noWeight = QStringLiteral("The label of Cheese shows a weight of 0");
        const QString noPrice = QStringLiteral("The label of Cheese shows a price of 0");
        // The value digits are 00000 here. The row runs with and without stock keeping because the
        // refusal must not depend on a stock check.
        QTest::newRow("weight 0, no stock kept") << "weight" << "2100123000000" << 0 << noWeight;
        QTest::newRow("weight 0, stock kept") << "weight" << "2100123000000" << 1 << noWeight;
        QTest::newRow("price 0.00") << "price" << "2100123000000" << 0 << noPrice;
        // The value digits are 00001, the smallest above zero: 0.001 by weight or 0.01 by price.
        // Both must pass, so the check may refuse only zero itself. An empty message marks a label
        // that is accepted.
        QTest::newRow("the least weight") << "weight" << "2100123000010" << 0 << "";
        QTest::newRow("the least price") << "price" << "2100123000010" << 0 << "";
    }
    void zeroScaleLabels()
    {
        QFETCH(QString, type);
        QFETCH(QString, code);
        QFETCH(int, allowStock);
        QFETCH(QString, message);
        // The messages are compared word for word, so the language has to be fixed before the
        // scan.
        Translator::instance().setLocale("en");
        SaleProduct cheese = product(5, 20, 10);
        cheese.name = "Cheese";
        cheese.allowStock = allowStock == 1;
        Cart cart(settings());
        ScanHandler handler(cart, [&cheese](const QString &found) -> std::optional<SaleProduct> {
            return found == QLatin1String("00123") ? std::optional<SaleProduct>(cheese) : std::nullopt;
        });
        // Weight labels use three decimals and price labels two, as in the parser rows above.
        handler.setScales({scale("S", "21", type, type == QLatin1String("weight") ? 3 : 2)});
        const ScanResult result = handler.handleScannedCode(code);
        if (message.isEmpty()) {
            QVERIFY(result.ok);
            QCOMPARE(cart.lines().size(), 1);
            QVERIFY(cart.lines().first().quantity > 0 && cart.lines().first().unitPrice > 0);
            return;
        }
        QVERIFY(!result.ok);
        QCOMPARE(result.summary, QStringLiteral("Invalid scale label"));
        QCOMPARE(result.message, message);
        QVERIFY(cart.lines().isEmpty());
    }

    void quickQuantityKey()
    {
        Cart cart(settings());
        QuickQuantityEntry entry;
        QVERIFY(!entry.open(cart, false, false)); // empty cart
        cart.addToCart(product(1, 4, 2));
        // Either flag alone keeps the entry closed, even with a line in the cart.
        QVERIFY(!entry.open(cart, true, false));
        QVERIFY(!entry.open(cart, false, true));
        QVERIFY(entry.open(cart, false, false));
        for (const char *key : {"2", ".", "5"})
            QCOMPARE(entry.key(QString::fromLatin1(key), cart), QuickQuantityEntry::KeyOutcome::Consumed);
        QCOMPARE(entry.digits(), QStringLiteral("2.5"));
        // Typed digits are only collected until Enter applies them. 2.5 exceeds the stock of 2, so
        // the line is set to 2 and a warning names that figure, yet the outcome is still Applied.
        QCOMPARE(entry.key("Enter", cart), QuickQuantityEntry::KeyOutcome::Applied);
        QCOMPARE(cart.lines()[0].quantity, 2.0); // all the stock there is
        QVERIFY(entry.warning().contains("2"));

        // The entry works on the line added last, so from here on the second product changes and
        // the first keeps its 2.
        cart.addToCart(product(2, 4, 100));
        QVERIFY(entry.open(cart, false, false));
        entry.key("٣", cart);
        // A key that does not belong to a number cancels the entry and is passed on to the caller.
        // The 3 typed before it is dropped and the quantity stays 1.
        QCOMPARE(entry.key("x", cart), QuickQuantityEntry::KeyOutcome::PassedOn);
        QCOMPARE(cart.lines()[1].quantity, 1.0);
        QVERIFY(entry.open(cart, false, false));
        entry.key("3", cart);
        entry.key("Enter", cart);
        QCOMPARE(cart.lines()[1].quantity, 3.0);
        // A quantity within stock leaves no warning, so the one from the capped entry must not
        // linger.
        QVERIFY(entry.warning().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScanCodes)
#include "tst_ScanCodes.moc"
