/*
 * Checks how a parsed sheet becomes records ready to store: which columns an entity has, how
 * headers find their column, how cells are converted or refused, and how names in link columns
 * turn into ids. The cases build an XlsxTable in memory, pass it through convert() and read the
 * SheetConversion that comes back. The translator is a shared singleton whose locale decides which
 * titles match and how messages read, so a case sets it before converting and cleanup() puts it
 * back. The two link cases write to the database and therefore make their own fixture.
 */
#include "SheetRows.h"

#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/sheets/SheetEntities.h"
#include "app/sheets/SheetImportConverter.h"
#include "support/ShellFixture.h"

#include <QtTest>

namespace {

// The entity is looked up by name on each call, so an unknown one ends in the AppError that
// unknownEntity() expects, before any row is converted.
SheetConversion convert(const QString &entity, const XlsxTable &table)
{
    return SheetImportConverter::convert(SheetEntities::find(entity), table);
}

qint64 idOf(const QString &table, const QString &name)
{
    // Exactly one match gives an id; no match and a duplicate name both give -1. A test that finds
    // the id above 0 has therefore also shown that the name was not stored twice.
    const SqlRows rows = QueryBuilder::table(table).where("name", name).get();
    return rows.size() == 1 ? rows.first().toInt("id") : -1;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once per data row, so
// the two must be renamed together.
class TestSheetImport : public QObject
{
    Q_OBJECT

    // One database for the cases that write no link rows.
    std::unique_ptr<ShellFixture> m_readOnly;

private slots:
    // Made once for the whole run, not per row. taxRates() and requiredAndLinks() insert rows, so
    // they use a fixture of their own and leave this one unchanged.
    void initTestCase() { m_readOnly = std::make_unique<ShellFixture>(); }
    void cleanupTestCase() { m_readOnly.reset(); }
    // Runs after each data row, failed ones included. A failing QCOMPARE leaves its function
    // early, so a reset at the end of the test itself would be skipped and the next case would
    // start in the wrong language.
    void cleanup() { Translator::instance().setLocale("ar"); }

    void entityMaps_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("beforeActive");
        QTest::newRow("products") << "products" << 21 << "min_expiry_level";
        QTest::newRow("customers") << "customers" << 17 << "is_wholesale";
        QTest::newRow("suppliers") << "suppliers" << 16 << "opening_balance";
        QTest::newRow("deliveries") << "deliveries" << 16 << "opening_balance";
        QTest::newRow("marketers") << "marketers" << 12 << "vat_number";
        QTest::newRow("partners") << "partners" << 12 << "vat_number";
    }
    void entityMaps()
    {
        QFETCH(QString, entity);
        QFETCH(int, columns);
        QFETCH(QString, beforeActive);
        const QList<SheetColumn> &all = SheetEntities::find(entity).columns;
        // Adding or dropping a column of an entity has to be matched by a new count in the data
        // rows.
        QCOMPARE(all.size(), columns);
        QCOMPARE(all.first().field, QStringLiteral("name"));
        QVERIFY(all.first().required);
        const auto active = std::find_if(all.begin(), all.end(), [](const SheetColumn &c) { return c.field == "is_active"; });
        QVERIFY(active != all.end());
        // Stepping back from active stays inside the list, because the first column is already
        // known to be name. Marketers and partners are pinned at the end instead: their last
        // column is commission_value, which puts is_active somewhere before it.
        if (entity == "marketers" || entity == "partners")
            QCOMPARE(all.last().field, QStringLiteral("commission_value"));
        else
            QCOMPARE((active - 1)->field, beforeActive);
    }

    void unknownEntity()
    {
        try {
            SheetEntities::find("employees");
            // Reached only if find() returns normally; QFAIL records the failure and leaves the
            // function.
            QFAIL("no error");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Unknown import/export entity: employees"));
        }
    }

    // A header matches the column's title in the language in use, or its field name; the
    // other language's titles do not.
    void headerMatching_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("matches");
        // translateIn() is told its language, so the rows do not depend on the locale in force
        // while this table is built.
        const QString arabicName = Translator::instance().translateIn("ar", "Name");
        QTest::newRow("English title") << "en" << "Name" << true;
        QTest::newRow("field, any case and spaces") << "en" << "  NAME " << true;
        QTest::newRow("Arabic title in Arabic") << "ar" << arabicName << true;
        QTest::newRow("field in Arabic") << "ar" << "name" << true;
        QTest::newRow("Arabic title read in English") << "en" << arabicName << false;
        QTest::newRow("English title read in Arabic") << "ar" << "Mobile Phone" << false;
    }

    // A column answers to its title in the language in use and to its own name: a product
    // sheet with "Allow Stock" (shown as "Track Stock") fills allow_stock in both languages.
    void productHeaderNames_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("header");
        QTest::newRow("English title") << "en" << Translator::instance().translateIn("en", "Allow Stock");
        QTest::newRow("its own name in English") << "en" << "Allow Stock";
        QTest::newRow("its own name in Arabic") << "ar" << "allow stock";
        QTest::newRow("Arabic title") << "ar" << Translator::instance().translateIn("ar", "Allow Stock");
        QTest::newRow("field") << "ar" << "allow_stock";
    }
    void productHeaderNames()
    {
        QFETCH(QString, locale);
        QFETCH(QString, header);
        Translator::instance().setLocale(locale);
        // The first header is the field name, which matches in both languages, so only the second
        // header is under test. The row needs its name, or it would be refused and there would be
        // no record to read.
        const SheetConversion result = convert("products", sheetOf({"name", header}, {{"Tea", "0"}}));
        QCOMPARE(result.records.size(), 1);
        QCOMPARE(result.records.first().value("allow_stock"), QVariant(0)); // not the default 1
    }
    void headerMatching()
    {
        QFETCH(QString, locale);
        QFETCH(QString, header);
        QFETCH(bool, matches);
        Translator::instance().setLocale(locale);
        // The header under test is the sheet's only column. If it is not recognised as the name,
        // the row lacks a required value, so the missed match shows up as a refused row with an
        // issue.
        const SheetConversion result = convert("customers", sheetOf({header}, {{"Amal"}}));
        QCOMPARE(result.records.size(), matches ? 1 : 0);
        if (matches)
            QCOMPARE(result.records.first().value("name"), QVariant("Amal"));
        else
            QCOMPARE(result.issues.first().reason, t("validate.required", {{"field", t("Name")}}));
    }

    void cellConversion_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QVariant>("value");
        // A flag is 1 for an accepted yes word, whatever its case and outer spaces, or for the
        // number 1. Other content such as 2 or x gives 0 without an issue. Only an empty cell
        // falls back to the column's default, which is 1 for Is Active and 0 for Allow Expiry.
        QTest::newRow("Yes") << "Is Active" << QVariant("Yes") << QVariant(1);
        QTest::newRow("نعم") << "Is Active" << QVariant(QStringLiteral("نعم")) << QVariant(1);
        QTest::newRow("ON, spaced") << "Is Active" << QVariant(" ON ") << QVariant(1);
        QTest::newRow("مفعّل") << "Is Active" << QVariant(QStringLiteral("مفعّل")) << QVariant(1);
        QTest::newRow("number 1") << "Is Active" << QVariant(1.0) << QVariant(1);
        QTest::newRow("no") << "Is Active" << QVariant("no") << QVariant(0);
        QTest::newRow("2") << "Is Active" << QVariant(2.0) << QVariant(0);
        QTest::newRow("x") << "Is Active" << QVariant("x") << QVariant(0);
        QTest::newRow("empty flag: its default 1") << "Is Active" << QVariant("") << QVariant(1);
        QTest::newRow("empty flag: its default 0") << "Allow Expiry" << QVariant("") << QVariant(0);
        QTest::newRow("number cell") << "Sale Price" << QVariant(12.5) << QVariant(12.5);
        QTest::newRow("number text") << "Sale Price" << QVariant(" 7.25 ") << QVariant(7.25);
        // Commas are accepted where they split off groups of three digits: 12,345,678.5 becomes
        // 12345678.5, whereas numberCells_data() has 1,5 refused.
        QTest::newRow("thousands separator") << "Sale Price" << QVariant("1,000") << QVariant(1000.0);
        QTest::newRow("thousands groups and decimals") << "Sale Price" << QVariant("12,345,678.5") << QVariant(12345678.5);
        // The Arabic decimal and thousands signs look alike but are different characters: the
        // first makes this cell 12.5, the second makes the next one 1250.
        QTest::newRow("Arabic-Indic digits") << "Sale Price" << QVariant(QStringLiteral("١٢٫٥")) << QVariant(12.5);
        QTest::newRow("Arabic thousands separator") << "Sale Price" << QVariant(QStringLiteral("١٬٢٥٠")) << QVariant(1250.0);
        QTest::newRow("Persian digits") << "Opening Stock" << QVariant(QStringLiteral("۳۰")) << QVariant(30.0);
        QTest::newRow("empty number") << "Sale Price" << QVariant("") << QVariant(0);
        // Codes kept in number cells must come back as plain digits, with no exponent and no
        // decimal part.
        QTest::newRow("barcode in a number cell") << "Barcode" << QVariant(6281234567890.0) << QVariant("6281234567890");
        // A double of this size can only hold multiples of 16, so ...678 is already stored as
        // ...680 before the conversion sees it. The expected text is that stored number, written
        // out in full.
        QTest::newRow("long code in a number cell") << "SKU" << QVariant(123456789012345678.0) << QVariant("123456789012345680");
        QTest::newRow("text trimmed") << "Description" << QVariant("  fresh  ") << QVariant("fresh");
        QTest::newRow("empty text is null") << "Description" << QVariant("   ") << QVariant();
    }
    void cellConversion()
    {
        QFETCH(QString, header);
        QFETCH(QVariant, cell);
        QFETCH(QVariant, value);
        Translator::instance().setLocale("en");
        const SheetConversion result = convert("products", sheetOf({"Name", header}, {{"Tea", cell}}));
        QCOMPARE(result.records.size(), 1);
        // Finds the field behind the English header, so the data rows can name columns by header.
        // A header that no column has gives an empty field name.
        const QString field = [&] {
            for (const SheetColumn &column : SheetEntities::find("products").columns)
                if (column.header == header)
                    return column.field;
            return QString();
        }();
        const QVariant got = result.records.first().value(field);
        // Nullness is compared first, since a null and an empty string both read as empty through
        // toString(). Comparing text afterwards lets a number pass whether it is held as an int or
        // a double.
        QCOMPARE(got.isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(got.toString(), value.toString());
    }

    // A number cell passes its column's figure rule: refused, the row is an issue with the
    // column's message and no record; accepted, the figure is kept exactly.
    void numberCells_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("value");
        const QString maxPrice = QStringLiteral("The Sale Price field may not be greater than 1,000,000,000,000.");
        const QString noPrice = QStringLiteral("Sale Price must be a number.");
        // The limit itself is allowed and one cent more is refused. Doubles near 1e12 lie about
        // 0.0001 apart, so the extra cent survives parsing.
        QTest::newRow("price at the limit") << "products" << "Sale Price" << QVariant(1e12) << QString() << 1e12;
        QTest::newRow("price past the limit") << "products" << "Sale Price" << QVariant("1000000000000.01") << maxPrice << 0.0;
        QTest::newRow("price 1e308") << "products" << "Sale Price" << QVariant(1e308) << maxPrice << 0.0;
        // Too large for a double, yet reported as past the limit just like 1e308. The words NaN
        // and Infinity get the "must be a number" message instead.
        QTest::newRow("price 1e999") << "products" << "Sale Price" << QVariant("1e999") << maxPrice << 0.0;
        QTest::newRow("price -5") << "products" << "Sale Price" << QVariant(-5.0)
                                  << QStringLiteral("Sale Price must be a valid non-negative number.") << 0.0;
        // Minus zero equals zero, so the non-negative rule lets it through.
        QTest::newRow("price -0") << "products" << "Sale Price" << QVariant("-0") << QString() << 0.0;
        QTest::newRow("price NaN") << "products" << "Sale Price" << QVariant("NaN") << noPrice << 0.0;
        QTest::newRow("price infinity") << "products" << "Sale Price" << QVariant("Infinity") << noPrice << 0.0;
        QTest::newRow("price in words") << "products" << "Sale Price" << QVariant("abc") << noPrice << 0.0;
        QTest::newRow("comma that groups nothing") << "products" << "Sale Price" << QVariant("1,5") << noPrice << 0.0;
        QTest::newRow("price below a cent") << "products" << "Sale Price" << QVariant("0.001") << QString() << 0.001;
        QTest::newRow("stock past the limit") << "products" << "Opening Stock" << QVariant(1e10)
                                              << QStringLiteral("The Opening Stock field may not be greater than 1,000,000,000.")
                                              << 0.0;
        QTest::newRow("stock -1") << "products" << "Opening Stock" << QVariant(-1.0)
                                  << QStringLiteral("Opening Stock must be a valid non-negative number.") << 0.0;
        // Whether a minus sign is allowed depends on the column: -50 is kept here, while -5 as a
        // price and -1 as a credit limit are refused.
        QTest::newRow("an owed opening balance") << "customers" << "Opening Balance" << QVariant(-50.0) << QString() << -50.0;
        QTest::newRow("credit limit -1") << "customers" << "Credit Limit" << QVariant(-1.0)
                                         << QStringLiteral("Credit Limit must be a valid non-negative number.") << 0.0;
    }
    void numberCells()
    {
        QFETCH(QString, entity);
        QFETCH(QString, header);
        QFETCH(QVariant, cell);
        QFETCH(QString, error);
        QFETCH(double, value);
        Translator::instance().setLocale("en");
        const SheetConversion result = convert(entity, sheetOf({"Name", header}, {{"Tea", cell}}));
        // An empty error marks a figure that must be accepted. A refused cell costs the whole row,
        // so no record is left, and the function returns before the 0.0 given as value is
        // compared.
        if (!error.isEmpty()) {
            QCOMPARE(result.records.size(), 0);
            QCOMPARE(result.issues.size(), 1);
            QCOMPARE(result.issues.first().reason, error);
            return;
        }
        QCOMPARE(result.issues.size(), 0);
        QString field;
        for (const SheetColumn &column : SheetEntities::find(entity).columns)
            if (column.header == header)
                field = column.field;
        QCOMPARE(result.records.first().value(field).toDouble(), value);
    }

    // Rates are found by rate or created as "<rate>%"; any other text by name, created with
    // rate 0; created rows are reused by later rows.
    void taxRates()
    {
        ShellFixture fx;
        Translator::instance().setLocale("en");
        // The name does not contain the rate, so "5%" can reach this row only through its rate.
        const qint64 reduced = QueryBuilder::table("tax_rates").insert({{"name", "Reduced"}, {"rate", 5}}).lastInsertId;
        // A creates "15%" and B, a number cell, reuses it. C finds Reduced by its rate. D creates
        // VAT with rate 0 and E finds it by name despite case and spaces. F is the rate 0 and
        // lands on VAT, which works only because D came earlier.
        const SheetConversion result =
            convert("products", sheetOf({"Name", "Tax Rate"},
                                        {{"A", "15 %"}, {"B", 15.0}, {"C", "5%"}, {"D", "VAT"}, {"E", " vat "}, {"F", "0"}}));
        QCOMPARE(result.records.size(), 6);
        const qint64 fifteen = idOf("tax_rates", "15%");
        const qint64 vat = idOf("tax_rates", "VAT");
        QVERIFY(fifteen > 0 && vat > 0);
        QCOMPARE(QueryBuilder::table("tax_rates").findById(fifteen).first().toDouble("rate"), 15.0);
        QCOMPARE(QueryBuilder::table("tax_rates").findById(vat).first().toDouble("rate"), 0.0);
        QList<qint64> ids;
        for (const QVariantMap &record : result.records)
            ids << record.value("tax_rate_id").toLongLong();
        QCOMPARE(ids, QList<qint64>({fifteen, fifteen, reduced, vat, vat, vat}));
        // Only "15%" and "VAT" are new; Reduced existed before the import and is not listed.
        QCOMPARE(result.created.size(), 2);
        QCOMPARE(result.created.first().table, QStringLiteral("tax_rates"));
    }

    // A row without its required name is an issue under its own row number and creates no
    // link; later rows create and reuse names whatever their case and spacing.
    void requiredAndLinks()
    {
        ShellFixture fx;
        Translator::instance().setLocale("en");
        // Stored beforehand, so "piece" in the sheet must be matched to it and not created again.
        QueryBuilder::table("units").insert({{"name", "Piece"}});
        // The header is sheet row 1, so the data rows are 2, 3 and 4. Row 2 has no name and is
        // refused. Row 3 creates snacks and Crunchy and finds Piece. Row 4 reuses snacks and
        // creates Box.
        const SheetConversion result = convert(
            "products", sheetOf({"Name", "Category", "Unit", "Brand"},
                                {{"", "Snacks", "Box", ""}, {"Chips", "snacks ", "piece", "Crunchy"}, {"Nuts", "SNACKS", "Box", ""}}));
        QCOMPARE(result.issues.size(), 1);
        QCOMPARE(result.issues.first().rowNumber, 2);
        QCOMPARE(result.issues.first().reason, QStringLiteral("Name is required."));
        QCOMPARE(result.records.size(), 2);
        QCOMPARE(result.records.first().value("__rowNumber"), QVariant(3));
        QCOMPARE(result.created.size(), 3); // snacks, Box, Crunchy: once each
        QCOMPARE(QueryBuilder::table("categories").count(), 1);
        // The spelling is that of row 3, trimmed. Had the refused row 2 created its category, the
        // name would be "Snacks".
        QCOMPARE(QueryBuilder::table("categories").first().first().text("name"), QStringLiteral("snacks"));
        // The refused row leaves no gap in the list: records[0] is sheet row 3 and records[1] is
        // row 4.
        QCOMPARE(result.records[0].value("category_id"), result.records[1].value("category_id"));
        QCOMPARE(result.records[0].value("unit_id").toLongLong(), idOf("units", "Piece"));
        // An empty link cell gives null, not a brand with an empty name.
        QVERIFY(result.records[1].value("brand_id").isNull());
        QVERIFY(result.warnings.isEmpty());
    }
};

// These cases need an event-loop application but no GUI. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSheetImport)
#include "tst_SheetImport.moc"
