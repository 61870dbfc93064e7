/*
 * Writes movements through stockledger::write and writeEntry, reads stock_movements back, and
 * checks that rows are stored as given, that one bad figure refuses the whole batch, and that the
 * two remove calls take only their own rows. Each test sets up its own CatalogFixture before it
 * touches the table. sold builds a document line that the tests then alter, and ledgerDump turns
 * the table into text that can be compared before and after a call.
 */
#include "CatalogFixture.h"

#include "app/catalog/StockLedger.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/i18n/Translator.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// NaN compares false with any bound, so a check written only as "greater than the limit" would let
// it through; it gets its own rows below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The cells of a dumped row follow this order, and the expected rows in writesEveryColumn are
// typed in the same order, so a change here has to be made there too.
const QStringList kColumns{"branch_id",   "product_id", "type",         "quantity",    "unit_cost",
                           "reason",      "reference",  "notes",        "source_type", "source_id",
                           "packing_date", "expiry_date", "occurred_at", "created_at",  "updated_at"};

// Every row of the ledger, every column, in id order: what must not move when a write is refused.
QStringList ledgerDump()
{
    QStringList dump;
    for (const SqlRow &row : QueryBuilder::table("stock_movements").orderByAsc("id").get()) {
        QStringList cells;
        for (const QString &column : kColumns) {
            // Numbers go through double, so the text does not depend on how the database prints
            // them. With 17 significant digits two different doubles never print alike, while 12.5
            // still prints as "12.5".
            static const QStringList numbers{"branch_id", "product_id", "quantity", "unit_cost", "source_id"};
            // NULL gets a word of its own, otherwise it would look the same as the empty texts
            // that the manual entry stores.
            if (row.isNull(column))
                cells << QStringLiteral("NULL");
            else
                cells << (numbers.contains(column) ? QString::number(row.toDouble(column), 'g', 17) : row.text(column));
        }
        dump << cells.join('|');
    }
    return dump;
}

// Takes a signed quantity: 5 is stored as "in", -1 as "out". The reason stays unset, and the
// ledger is then expected to fill it with the source type.
StockMovement sold(qint64 product, double quantity, double unitCost)
{
    StockMovement movement;
    movement.branchId = 1;
    movement.productId = product;
    movement.quantity = quantity;
    movement.unitCost = unitCost;
    movement.sourceType = "sale";
    movement.sourceId = 7;
    movement.reference = "INV-7";
    return movement;
}

} // namespace

class TestStockLedger : public QObject
{
    Q_OBJECT
private slots:
    // The direction comes from the sign, the row from the movement, the stamps from the writer.
    void writesEveryColumn()
    {
        // The time is frozen so that the stamps can be compared as exact text; the scope has to
        // last until both write calls are done.
        FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
        ScopedClock scoped(clock);
        CatalogFixture fixture;
        const qint64 tea = CatalogFixture::addProduct("Tea", 2);
        StockMovement in = sold(tea, 12.5, 1.25);
        in.sourceType = "purchase";
        in.packingDate = "2026-01-02";
        in.expiryDate = "2027-01-02";
        in.occurredAt = "2026-03-01 08:00:00";
        StockMovement out = sold(tea, -3, 1.5);
        out.notes = "combo:9";
        // Negative zero is not below 0, yet the row is expected as "out" with quantity "0": the
        // direction follows the sign bit, and the stored figure has lost its sign.
        StockMovement nothingOut = sold(tea, -0.0, 0);
        StockMovement manual;
        manual.branchId = 1;
        manual.productId = tea;
        manual.quantity = 2;
        manual.unitCost = 1;
        // An empty text is not a null one. These three must come back as empty cells, while the
        // unset notes of the first movement come back as NULL.
        manual.reason = QString("");
        manual.reference = QString("");
        manual.notes = QString("");
        stockledger::write({in, out, nothingOut});
        // The stamp given here fills occurred_at, created_at and updated_at alike, in place of the
        // clock's 09:30.
        stockledger::writeEntry(manual, "2026-03-04 10:00:00");
        const QString now = "2026-03-04 09:30:00";
        QCOMPARE(ledgerDump(), (QStringList{
            QStringList{"1", QString::number(tea), "in", "12.5", "1.25", "purchase", "INV-7", "NULL", "purchase", "7",
                        "2026-01-02", "2027-01-02", "2026-03-01 08:00:00", now, now}.join('|'),
            QStringList{"1", QString::number(tea), "out", "3", "1.5", "sale", "INV-7", "combo:9", "sale", "7", "NULL",
                        "NULL", now, now, now}.join('|'),
            QStringList{"1", QString::number(tea), "out", "0", "0", "sale", "INV-7", "NULL", "sale", "7", "NULL", "NULL",
                        now, now, now}.join('|'),
            QStringList{"1", QString::number(tea), "in", "2", "1", "", "", "", "NULL", "NULL", "NULL", "NULL",
                        "2026-03-04 10:00:00", "2026-03-04 10:00:00", "2026-03-04 10:00:00"}.join('|'),
        }));
    }

    // For a refused row, the field column holds the label that the error message must contain.
    // Both bounds are themselves allowed, and a double holds 1e9 + 1 and 1e12 + 1 exactly, so
    // those rows really lie past them.
    void figures_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("unitCost");
        QTest::addColumn<QString>("type"); // empty: refused
        QTest::addColumn<QString>("field");
        QTest::newRow("quantity at the bound") << 1e9 << 1.0 << "in" << "";
        QTest::newRow("quantity at the bound, out") << -1e9 << 1.0 << "out" << "";
        QTest::newRow("quantity past the bound") << 1e9 + 1 << 1.0 << "" << "Stock Quantity";
        QTest::newRow("quantity past the bound, out") << -1e9 - 1 << 1.0 << "" << "Stock Quantity";
        QTest::newRow("quantity 1e300") << 1e300 << 1.0 << "" << "Stock Quantity";
        QTest::newRow("quantity NaN") << kNaN << 1.0 << "" << "Stock Quantity";
        QTest::newRow("quantity infinite") << kInf << 1.0 << "" << "Stock Quantity";
        QTest::newRow("quantity minus infinite") << -kInf << 1.0 << "" << "Stock Quantity";
        // Has to come back as 0.00001; a writer that rounded it away to 0 would fail the
        // comparison in figures().
        QTest::newRow("quantity below the rounding unit") << 0.00001 << 1.0 << "in" << "";
        QTest::newRow("cost at the bound") << 1.0 << 1e12 << "in" << "";
        QTest::newRow("cost past the bound") << 1.0 << 1e12 + 1 << "" << "Unit Cost";
        QTest::newRow("cost 0") << 1.0 << 0.0 << "in" << "";
        QTest::newRow("cost -0") << 1.0 << -0.0 << "in" << "";
        QTest::newRow("cost negative") << 1.0 << -0.01 << "" << "Unit Cost";
        QTest::newRow("cost NaN") << 1.0 << kNaN << "" << "Unit Cost";
        QTest::newRow("cost infinite") << 1.0 << kInf << "" << "Unit Cost";
    }
    // A figure the ledger cannot hold is refused by name, and the batch it came in writes
    // nothing, the movements before it included.
    void figures()
    {
        QFETCH(double, quantity);
        QFETCH(double, unitCost);
        QFETCH(QString, type);
        QFETCH(QString, field);
        CatalogFixture fixture;
        const qint64 tea = CatalogFixture::addProduct("Tea", 2);
        // One row is stored beforehand, so the unchanged dump also proves that a refusal leaves
        // older rows alone.
        stockledger::write({sold(tea, 5, 1)});
        const QStringList before = ledgerDump();
        // The good movement comes first: a writer that checked and inserted one by one would leave
        // it behind when the second is refused.
        const QList<StockMovement> batch{sold(tea, -1, 1), sold(tea, quantity, unitCost)};
        if (type.isEmpty()) {
            try {
                stockledger::write(batch);
                QFAIL("the movement was written");
            } catch (const AppError &error) {
                QCOMPARE(error.code(), QString("INVALID_FIGURE"));
                QVERIFY2(error.message().contains(t(field)), qPrintable(error.message()));
            }
            QCOMPARE(ledgerDump(), before);
            return;
        }
        stockledger::write(batch);
        const SqlRow row = QueryBuilder::table("stock_movements").orderByDesc("id").first().first();
        QCOMPARE(row.text("type"), type);
        // The sign lives only in the type: -1e9 is read back as 1e9 with "out".
        QCOMPARE(row.toDouble("quantity"), std::fabs(quantity));
        QCOMPARE(row.toDouble("unit_cost"), unitCost);
        // 0.0 and -0.0 compare as equal, so the lost sign of a -0 cost needs a check of its own.
        QVERIFY(!std::signbit(row.toDouble("unit_cost")));
    }

    // A document of many lines goes in several statements, in its order, all or nothing.
    void largeDocumentsKeepTheirOrder()
    {
        CatalogFixture fixture;
        const qint64 tea = CatalogFixture::addProduct("Tea", 2);
        QList<StockMovement> lines;
        // The quantities run from 1 to 1201, so the row at index i must hold i + 1; a lost,
        // doubled or swapped line shows at once.
        for (int i = 1; i <= 1201; ++i)
            lines << sold(tea, -i, 0.5);
        stockledger::write(lines);
        const SqlRows rows = QueryBuilder::table("stock_movements").orderByAsc("id").get();
        QCOMPARE(rows.size(), qsizetype(1201));
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i).toDouble("quantity"), double(i + 1));
        // Only the last line is bad. If figures were checked statement by statement, the earlier
        // lines would already be stored and the count would pass 1201.
        lines.last().unitCost = kNaN;
        QVERIFY_THROWS_EXCEPTION(AppError, stockledger::write(lines));
        QCOMPARE(QueryBuilder::table("stock_movements").count(), qint64(1201));
    }

    void removeDocumentTakesOnlyItsRows()
    {
        CatalogFixture fixture;
        const qint64 tea = CatalogFixture::addProduct("Tea", 2);
        // Each neighbour shares one half of the key with the removed document: this one its type,
        // the purchase its id 7. Matching on one half alone would delete too much.
        StockMovement other = sold(tea, -2, 1);
        other.sourceId = 8;
        StockMovement bought = sold(tea, 4, 1);
        bought.sourceType = "purchase";
        stockledger::write({sold(tea, -1, 1), other, bought});
        stockledger::removeDocument("sale", 7);
        const SqlRows left = QueryBuilder::table("stock_movements").orderByAsc("id").get();
        QCOMPARE(left.size(), qsizetype(2));
        QCOMPARE(left.at(0).toInt("source_id"), 8);
        QCOMPARE(left.at(1).text("source_type"), QString("purchase"));
    }

    void removeEntryTakesOnlyThatRow()
    {
        CatalogFixture fixture;
        const qint64 tea = CatalogFixture::addProduct("Tea", 2);
        StockMovement manual = sold(tea, 3, 1);
        // Without a source, the two entries differ only by id, so removeEntry has nothing else to
        // tell them apart.
        manual.sourceType.clear();
        manual.sourceId = QVariant();
        const qint64 first = stockledger::writeEntry(manual);
        const qint64 second = stockledger::writeEntry(manual);
        stockledger::removeEntry(first);
        const SqlRows left = QueryBuilder::table("stock_movements").get();
        QCOMPARE(left.size(), qsizetype(1));
        QCOMPARE(left.first().toInt("id"), second);
    }
};

QTEST_GUILESS_MAIN(TestStockLedger)
#include "tst_StockLedger.moc"
