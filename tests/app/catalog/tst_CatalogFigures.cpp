/*
 * Drives the product, master data and stock movement stores with figures, texts and dates at and
 * beyond their limits. Each data table pairs a form with the refusal it must meet, or with an
 * empty error and the value to be found in the database. The test functions build a fresh fixture,
 * sign in, merge the row into an otherwise valid form and hand the save to expect, which checks
 * both outcomes. Because the rest of the form is valid, a refusal can only come from the value
 * under test.
 */
#include "CatalogFixture.h"

#include "app/catalog/MasterDataEntity.h"
#include "app/catalog/MasterDataStore.h"
#include "app/catalog/ProductStore.h"
#include "app/catalog/StockMovementStore.h"
#include "app/i18n/Translator.h"
#include "support/RefusalCheck.h"

#include <QtTest>

#include <limits>

using namespace refusals;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// As a number this is far beyond the range of a double, so the text must be refused as too large
// and not as something that is no number.
const QString kLong(100000, QLatin1Char('9'));
// The NUL is appended as a QChar, which makes a string of three characters: a reader that stopped
// at the NUL would take it for a plain 12.
const QString kNul = QStringLiteral("12") + QChar(u'\0');

// Values in extra replace those of the base form, since insert overwrites an existing key:
// {"sale_price": -5} keeps the name Tea and the cost 4 but is saved with a price of -5.
QVariantMap single(const QVariantMap &extra)
{
    QVariantMap form{{"product_type", "single"}, {"name", "Tea"}, {"sale_price", 10}, {"cost_price", 4}, {"allow_stock", 1}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        form.insert(it.key(), it.value());
    return form;
}

// The figure neighbours every money column is tried with: the bound and one past it, -0,
// negatives, NaN, the infinities, text, blank, 100,000 digits and a NUL.
void moneyRows(const char *column, const QString &title)
{
    // The column name is put before the row name so that two money columns in one table have
    // distinct row names. The values are streamed as form, error, column and stored, the order in
    // which the calling data function must declare its columns. The stored value is read only when
    // the error is empty.
    const auto row = [&](const char *name, const QVariant &value, const QString &error, const QVariant &stored) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(column), QLatin1String(name))))
            << QVariantMap{{QLatin1String(column), value}} << error << QString::fromLatin1(column) << stored;
    };
    row("at the bound", 1e12, {}, 1e12);
    // Doubles near 1e12 lie about 0.0001 apart, so the added cent survives and the value is truly
    // above the bound.
    row("a cent past the bound", 1e12 + 0.01, tooLarge(title), {});
    row("1e300", 1e300, tooLarge(title), {});
    row("infinity", kInf, tooLarge(title), {});
    // Minus infinity is reported as negative and plus infinity as too large, so the sign decides
    // which words the user sees.
    row("minus infinity", -kInf, negative(title), {});
    row("NaN", kNaN, notNumber(title), {});
    row("-5", -5.0, negative(title), {});
    // Negative zero is not below zero, so it must pass as an ordinary 0 and not be refused as
    // negative.
    row("-0", -0.0, {}, 0.0);
    row("text", "abc", notNumber(title), {});
    // A blank money field is accepted and kept as 0, unlike text that is no number.
    row("blank", "", {}, 0.0);
    row("100,000 digits", kLong, tooLarge(title), {});
    row("a NUL", kNul, notNumber(title), {});
    // Spaces around a typed figure are ignored.
    row("a figure as text", " 12.5 ", {}, 12.5);
}

} // namespace

// Every figure and text the catalogue's stores keep, tried through their public calls as a
// careless caller would: each is refused in the user's language with every table as it was,
// or accepted and stored exactly.
class TestCatalogFigures : public QObject
{
    Q_OBJECT

    // Runs `save` and checks what it left: its refusal in both languages with no table
    // changed, or the saved product's `column` holding `stored`.
    static void expect(const std::function<qint64()> &save, const QString &error, const QString &table,
                       const QString &column, const QVariant &stored)
    {
        // The save's result is carried out through this variable, because expectRefusal takes a
        // callable and gives nothing back. The callable runs for accepted rows too, where the
        // error is empty.
        qint64 id = 0;
        expectRefusal([&] { id = save(); }, error);
        // A failed check inside a helper returns from that helper only, so the test's state has to
        // be asked before going on. A refused save has no row to look at, and an empty column name
        // means that acceptance alone is checked.
        if (QTest::currentTestFailed() || !error.isEmpty() || column.isEmpty())
            return;
        // A product is found by the id its save returned. For the other tables the callable
        // returns a product's id, a value not used here, or 0, so the newest row is read instead.
        // This holds as long as the save under test is the last to write to that table.
        const SqlRows rows = table == QLatin1String("products")
                                 ? QueryBuilder::table(table).where("id", id).get()
                                 : QueryBuilder::table(table).orderByDesc("id").first();
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first().toDouble(column), stored.toDouble());
    }

private slots:
    // The locale belongs to a shared Translator and outlives a test, so it is set before every
    // data row and put back to Arabic afterwards, even when the row failed.
    void init() { Translator::instance().setLocale(QStringLiteral("en")); }
    void cleanup() { Translator::instance().setLocale(QStringLiteral("ar")); }

    void products_data()
    {
        // The order of these columns must match the order in which moneyRows streams its values,
        // since both fill the same table.
        QTest::addColumn<QVariantMap>("form");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        moneyRows("sale_price", "Sale Price");
        moneyRows("cost_price", "Cost Price");
        // With no column named, expect stops once the refusal is checked.
        QTest::newRow("wholesale -5") << QVariantMap{{"wholesale_price", -5}} << negative("Wholesale Price") << "" << QVariant();
        // Quantities are bounded at 1e9, while money goes up to 1e12. The bound itself is still
        // accepted.
        QTest::newRow("alert quantity at the bound")
            << QVariantMap{{"min_stock_level", 1e9}} << "" << "min_stock_level" << QVariant(1e9);
        QTest::newRow("alert quantity past the bound")
            << QVariantMap{{"min_stock_level", 1e9 + 1}} << tooLarge("Min Stock Level", "1,000,000,000") << "" << QVariant();
        QTest::newRow("alert quantity -5") << QVariantMap{{"min_stock_level", -5}} << negative("Min Stock Level") << ""
                                           << QVariant();
        QTest::newRow("expiry NaN") << QVariantMap{{"expire_after_value", kNaN}} << notNumber("Expire After Value") << ""
                                    << QVariant();
        QTest::newRow("expiry alert text") << QVariantMap{{"min_expiry_level", "soon"}} << notNumber("Min Expiry Level")
                                           << "" << QVariant();
        // Opening stock is refused when it is no number or too large, but a negative one is let
        // through; negativeOpeningStockIsNone covers that case.
        QTest::newRow("opening stock NaN") << QVariantMap{{"opening_stock", kNaN}} << notNumber("Opening Stock") << ""
                                           << QVariant();
        QTest::newRow("opening stock 1e300")
            << QVariantMap{{"opening_stock", 1e300}} << tooLarge("Opening Stock", "1,000,000,000") << "" << QVariant();
        QTest::newRow("opening stock text") << QVariantMap{{"opening_stock", "abc"}} << notNumber("Opening Stock") << ""
                                            << QVariant();
        // One character more than the 191 a name may have.
        QTest::newRow("name of 192 characters")
            << QVariantMap{{"name", QString(192, QLatin1Char('n'))}} << tooLong("Name", 191) << "" << QVariant();
        // The NUL sits in the middle of the name, so neither trimming the ends nor cutting at the
        // NUL could pass unnoticed as a valid save.
        QTest::newRow("name with a NUL") << QVariantMap{{"name", QStringLiteral("Te") + QChar(u'\0') + QStringLiteral("a")}}
                                         << "Name holds a character that cannot be stored." << "" << QVariant();
    }
    void products()
    {
        QFETCH(QVariantMap, form);
        QFETCH(QString, error);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        // Every data row gets its own fixture, so rows saved for one case cannot be found by the
        // next.
        CatalogFixture fixture;
        fixture.signInAdmin();
        auto &store = fixture.session->store<ProductStore>();
        expect([&] { return store.save(ProductForm::fromValues(single(form))); }, error, "products", column, stored);
    }

    // A negative opening stock writes no movement, as 0 does; the product is saved.
    void negativeOpeningStockIsNone()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        fixture.session->store<ProductStore>().save(ProductForm::fromValues(single({{"opening_stock", -5}})));
        // The count is compared with a qint64 because QCOMPARE wants both sides to be of one type.
        QCOMPARE(QueryBuilder::table("stock_movements").count(), qint64(0));
        QCOMPARE(QueryBuilder::table("products").count(), qint64(1));
    }

    void partsOfProducts_data()
    {
        // The kind picks which list of the product form receives the part, and part holds only the
        // fields that differ from a valid one. The table is named here because packs and
        // components are stored outside the products table.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("part");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("pack price -5") << "unit" << QVariantMap{{"sale_price", -5}} << negative("Sale Price") << "" << ""
                                       << QVariant();
        QTest::newRow("pack price 1e300") << "unit" << QVariantMap{{"cost_price", 1e300}} << tooLarge("Cost Price") << ""
                                          << "" << QVariant();
        // The product is saved first and its pack goes to product_units, so that is where the
        // price must be found.
        QTest::newRow("pack price at the bound")
            << "unit" << QVariantMap{{"sale_price", 1e12}} << "" << "product_units" << "sale_price" << QVariant(1e12);
        QTest::newRow("pack size text") << "unit" << QVariantMap{{"factor", "abc"}} << notNumber("Pack Size") << "" << ""
                                        << QVariant();
        QTest::newRow("pack size infinity") << "unit" << QVariantMap{{"factor", kInf}}
                                            << tooLarge("Pack Size", "1,000,000,000") << "" << "" << QVariant();
        QTest::newRow("pack size at the bound")
            << "unit" << QVariantMap{{"factor", 1e9}} << "" << "product_units" << "factor" << QVariant(1e9);
        QTest::newRow("variant price -5") << "variant" << QVariantMap{{"sale_price", -5}} << negative("Sale Price") << ""
                                          << "" << QVariant();
        QTest::newRow("variant price NaN") << "variant" << QVariantMap{{"cost_price", kNaN}} << notNumber("Cost Price")
                                           << "" << "" << QVariant();
        // A label that is too long is refused under the title Name with the name's limit of 191,
        // not with a limit of its own.
        QTest::newRow("variant label of 100,000 characters")
            << "variant" << QVariantMap{{"label", QString(100000, QLatin1Char('L'))}} << tooLong("Name", 191) << "" << ""
            << QVariant();
        // The label has 191 - 7 = 184 characters and is accepted; the other 7 are left for what
        // the name holds beside the label. No column is given, so only acceptance is checked.
        QTest::newRow("variant label to the name's length")
            << "variant" << QVariantMap{{"label", QString(191 - 7, QLatin1Char('L'))}} << "" << "" << "" << QVariant();
        // A component's quantity must be above zero, so the refusal differs from that of a price,
        // which may be 0.
        QTest::newRow("component -5") << "component" << QVariantMap{{"quantity", -5}} << notPositive("Quantity") << ""
                                      << "" << QVariant();
        QTest::newRow("component NaN") << "component" << QVariantMap{{"quantity", kNaN}} << notNumber("Quantity") << ""
                                       << "" << QVariant();
        QTest::newRow("component 1e300") << "component" << QVariantMap{{"quantity", 1e300}}
                                         << tooLarge("Quantity", "1,000,000,000") << "" << "" << QVariant();
        // A blank quantity becomes 1, where a blank price becomes 0.
        QTest::newRow("component blank is one")
            << "component" << QVariantMap{{"quantity", ""}} << "" << "product_combo_items" << "quantity" << QVariant(1.0);
        QTest::newRow("component at the bound")
            << "component" << QVariantMap{{"quantity", 1e9}} << "" << "product_combo_items" << "quantity" << QVariant(1e9);
    }
    void partsOfProducts()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, part);
        QFETCH(QString, error);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        CatalogFixture fixture;
        fixture.signInAdmin();
        // The unit and the component product are written before expect runs, so they belong to the
        // state that a refusal must leave unchanged.
        const qint64 box = CatalogFixture::addUnit("Box");
        const qint64 fries = CatalogFixture::addProduct("Fries", 1);
        QVariantMap form = single({});
        // Lays the row's fields over a valid part: {"factor": "abc"} over a pack of 6 at 50 gives
        // a pack whose size is text and whose price is still 50.
        const auto with = [&](QVariantMap base) {
            for (auto it = part.cbegin(); it != part.cend(); ++it)
                base.insert(it.key(), it.value());
            return base;
        };
        // Packs hang on a product of the type single, so the base form's type stays. Variants and
        // components need the type changed along with their list.
        if (kind == "unit") {
            form.insert("units", QVariantList{with({{"unit_id", box}, {"factor", 6}, {"sale_price", 50}})});
        } else if (kind == "variant") {
            form.insert("product_type", "variation");
            form.insert("variants", QVariantList{with({{"label", "Red"}, {"sale_price", 5}})});
        } else {
            form.insert("product_type", "combo");
            form.insert("components", QVariantList{with({{"component_product_id", fries}, {"quantity", 2}})});
        }
        auto &store = fixture.session->store<ProductStore>();
        expect([&] { return store.save(ProductForm::fromValues(form)); }, error, table, column, stored);
    }

    void taxRates_data()
    {
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("100") << QVariant(100) << "" << QVariant(100.0);
        // The bound is tested just above 100, so a rate rounded to two decimals before the check
        // would slip through and fail here.
        QTest::newRow("just past 100") << QVariant(100.0001) << tooLarge("Rate", "100") << QVariant();
        QTest::newRow("150") << QVariant(150) << tooLarge("Rate", "100") << QVariant();
        QTest::newRow("1e300") << QVariant(1e300) << tooLarge("Rate", "100") << QVariant();
        QTest::newRow("infinity") << QVariant(kInf) << tooLarge("Rate", "100") << QVariant();
        QTest::newRow("-5") << QVariant(-5) << negative("Rate") << QVariant();
        QTest::newRow("-0") << QVariant(-0.0) << "" << QVariant(0.0);
        QTest::newRow("NaN") << QVariant(kNaN) << notNumber("Rate") << QVariant();
        QTest::newRow("text") << QVariant("abc") << notNumber("Rate") << QVariant();
        QTest::newRow("blank") << QVariant("") << "" << QVariant(0.0);
        QTest::newRow("14.5 as text") << QVariant("14.5") << "" << QVariant(14.5);
    }
    void taxRates()
    {
        QFETCH(QVariant, rate);
        QFETCH(QString, error);
        QFETCH(QVariant, stored);
        CatalogFixture fixture;
        fixture.signInAdmin();
        MasterDataStore taxes(*fixture.session, MasterDataEntity::byKey("taxRate"));
        // The lookup in tax_rates does not use the returned id; expect reads the newest tax rate,
        // which is the one just saved.
        expect([&] { return taxes.createOrUpdate({{"name", "VAT"}, {"rate", rate}, {"is_active", 1}}); }, error,
               "tax_rates", "rate", stored);
    }

    // The other master data with figures: a modifier's price is money, a warranty's length a count.
    void otherMasterData_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QVariantMap>("form");
        QTest::addColumn<QString>("error");
        // The refusal names the field by its title on the form, Additional Price, and not by the
        // column, price.
        QTest::newRow("modifier price -5") << "modifier" << QVariantMap{{"name", "Cheese"}, {"price", -5}}
                                           << negative("Additional Price");
        QTest::newRow("modifier price 1e300") << "modifier" << QVariantMap{{"name", "Cheese"}, {"price", 1e300}}
                                              << tooLarge("Additional Price");
        QTest::newRow("modifier price at the bound") << "modifier" << QVariantMap{{"name", "Cheese"}, {"price", 1e12}} << "";
        QTest::newRow("warranty of NaN") << "warranty" << QVariantMap{{"name", "Gold"}, {"duration_value", kNaN}}
                                         << notNumber("Duration Value");
        QTest::newRow("warranty of infinity") << "warranty" << QVariantMap{{"name", "Gold"}, {"duration_value", kInf}}
                                              << tooLarge("Duration Value", QuantityBound);
        QTest::newRow("warranty of 2") << "warranty" << QVariantMap{{"name", "Gold"}, {"duration_value", 2}} << "";
    }
    void otherMasterData()
    {
        QFETCH(QString, entity);
        QFETCH(QVariantMap, form);
        QFETCH(QString, error);
        CatalogFixture fixture;
        fixture.signInAdmin();
        MasterDataStore store(*fixture.session, MasterDataEntity::byKey(entity));
        const QString table = MasterDataEntity::byKey(entity).table;
        // The column to check follows from the form: one with a price is a modifier, the other a
        // warranty. The form's own value serves as the expected one, which is read only for
        // accepted rows such as a price of 1e12 or a duration of 2.
        const QString column = form.contains("price") ? QStringLiteral("price") : QStringLiteral("duration_value");
        expect([&] { return store.createOrUpdate(form); }, error, table, column, form.value(column));
    }

    // Values of an attribute that is not there are refused in words, not by the engine.
    void valuesOfAMissingAttribute()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        expectRefusal(
            [] {
                // The call is made inside a transaction, so the refusal must also come out through
                // it to reach expectRefusal. No attribute has been created in this fixture, so the
                // id 4242 refers to nothing.
                QueryBuilder::transaction([](QueuedConnection &) {
                    MasterDataStore::syncValues(4242, {QVariantMap{{"value", "Red"}}}, "2026-01-01 10:00:00");
                });
            },
            QStringLiteral("Record not found"));
    }

    void stockAdjustments_data()
    {
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("occurredAt");
        QTest::addColumn<QString>("error");
        // A date that cannot be read and one with impossible parts get the same words, which also
        // tell the user the accepted range.
        const QString badDate = QStringLiteral("Occurred At must be a real date from 2000-01-01 to 2099-12-31.");
        QTest::newRow("plain") << QVariant(3) << "count" << "" << "";
        QTest::newRow("quantity at the bound") << QVariant(1e9) << "count" << "" << "";
        QTest::newRow("quantity past the bound") << QVariant(1e9 + 1) << "count" << ""
                                                 << tooLarge("Quantity", "1,000,000,000");
        QTest::newRow("quantity 1e300") << QVariant(1e300) << "count" << "" << tooLarge("Quantity", "1,000,000,000");
        QTest::newRow("date 9999-99-99") << QVariant(3) << "count" << "9999-99-99" << badDate;
        // The text has the right shape but names month 13 and day 45, so checking the pattern
        // alone would not be enough.
        QTest::newRow("date 2026-13-45") << QVariant(3) << "count" << "2026-13-45 10:00:00" << badDate;
        QTest::newRow("a real date") << QVariant(3) << "count" << "2026-03-04 10:00:00" << "";
        // A reason may have 255 characters, more than the 191 of a name; the next row is one past
        // that.
        QTest::newRow("reason of 255") << QVariant(3) << QString(255, QLatin1Char('r')) << "" << "";
        QTest::newRow("reason of 256") << QVariant(3) << QString(256, QLatin1Char('r')) << "" << tooLong("Reason", 255);
        QTest::newRow("reason of 100,000") << QVariant(3) << QString(100000, QLatin1Char('r')) << ""
                                           << tooLong("Reason", 255);
        QTest::newRow("reason with a NUL") << QVariant(3) << QStringLiteral("a") + QChar(u'\0') << ""
                                           << "Reason holds a character that cannot be stored.";
    }
    void stockAdjustments()
    {
        QFETCH(QVariant, quantity);
        QFETCH(QString, reason);
        QFETCH(QString, occurredAt);
        QFETCH(QString, error);
        CatalogFixture fixture;
        fixture.signInAdmin();
        // The product is inserted directly and without a movement, so the adjustment is the only
        // row in stock_movements.
        const qint64 tea = CatalogFixture::addProduct("Tea", 2);
        StockMovementForm form;
        form.productId = tea;
        form.type = "in";
        form.quantity = quantity;
        form.reason = reason;
        // An empty text is accepted as no date given, as the plain row shows.
        form.occurredAt = occurredAt;
        auto &store = fixture.session->store<StockMovementStore>();
        // The lambda must return a qint64 for expect, but the id is not needed: the newest
        // movement is read from the table. The type is "in", so the quantity is expected back with
        // the sign it was entered with.
        expect(
            [&] {
                store.createOrUpdate(form);
                return qint64(0);
            },
            error, "stock_movements", "quantity", quantity);
    }
};

QTEST_GUILESS_MAIN(TestCatalogFigures)
#include "tst_CatalogFigures.moc"
