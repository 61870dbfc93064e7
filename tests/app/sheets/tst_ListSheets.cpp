/*
 * Checks that contact and product lists survive the trip to a spreadsheet file and back. Tests put
 * records in through the stores or straight into the tables, have ListSheets turn them into xlsx
 * bytes, then either read those bytes with XlsxReader or pass them to ListSheets::importFile. The
 * import maps rows to records and hands them to a callback, which saves them and reports what was
 * inserted and what was skipped. Headers, file names and messages follow the Translator's locale,
 * so a test that expects particular wording sets the locale after signing in and before it exports
 * or imports.
 */
#include "SheetRows.h"
#include "app/reports/xlsx/XlsxPython.h"

#include "app/contacts/ContactStore.h"
#include "app/data/FileStore.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/catalog/ProductStore.h"
#include "app/xlsx/XlsxReader.h"
#include "app/xlsx/XlsxWriter.h"
#include "app/sheets/SheetExportRows.h"
#include "app/sheets/ContactSheetImport.h"
#include "app/sheets/ProductSheetImport.h"
#include "app/sheets/ListSheets.h"
#include "app/sheets/SheetEntities.h"
#include "support/ShellFixture.h"
#include "support/TableChecksums.h"

#include <QtTest>

#include <limits>

namespace {

const SheetEntity &entity(const QString &key) { return SheetEntities::find(key); }

// The header must be spelled as in the locale the file was written in. An unknown header gives one
// blank string per record, not an empty list, so the length still equals the number of records.
QStringList column(const XlsxTable &table, const QString &header)
{
    QStringList values;
    for (const XlsxRecord &record : table.records)
        values << record.values.value(header).toString();
    return values;
}

// Inserts straight into the table, past ProductStore, so a test can set up just the columns it
// needs. The returned id is used to attach a parent or stock movements.
qint64 addProduct(const SqlRecord &record) { return QueryBuilder::table("products").insert(record).lastInsertId; }

// Every contact of a type, by the sheet's fields, in number order.
QList<QVariantMap> contactFields(const QString &type, const SheetEntity &sheet)
{
    QList<QVariantMap> out;
    // The fixed order matters because callers compare two of these lists position by position.
    for (const SqlRow &row : QueryBuilder::table("contacts").where("type", type).orderByAsc("contact_number").get()) {
        QVariantMap fields;
        // Values are compared as text, so a number that comes back in another numeric type still
        // matches: 120 and 120.0 both give "120".
        for (const SheetColumn &c : sheet.columns)
            fields.insert(c.field, row.value(c.field).toString());
        out << fields;
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. The class has no fields: each test builds its own ShellFixture, and the
// locale is the one setting that outlives it.
class TestListSheets : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test and every data row, even when a check has failed and left the test
    // early, so an English test can't change the language of the next one.
    void cleanup() { Translator::instance().setLocale("ar"); }

    // Contacts written, exported, wiped and imported again come back field for field, in
    // either language.
    void contactExportReimportsUnchanged_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::newRow("customers, Arabic") << "ar" << "customers";
        QTest::newRow("customers, English") << "en" << "customers";
        QTest::newRow("marketers, Arabic") << "ar" << "marketers";
        QTest::newRow("suppliers, English") << "en" << "suppliers";
    }
    // The snapshots come from the contacts table, one before the wipe and one after the import, so
    // the file is the only way the values can return.
    void contactExportReimportsUnchanged()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale(locale);
        const SheetEntity &sheet = entity(key);
        ContactStore &store = fx.session->store<ContactStore>();
        // The store files new contacts under the type set last, so this has to come before the
        // saves. The snapshot, the wipe and the import use the same type.
        store.setContactType(sheet.contactType);
        // The values are picked to break a careless writer or reader: Arabic text, characters that
        // XML must escape, codes whose leading zeros vanish if read as numbers ("00123" would
        // become 123), a fraction, and an is_active of 0.
        store.createOrUpdate({{"name", QStringLiteral("مؤسسة النور")}, {"business_name", "Noor & Sons <LLC>"},
                              {"mobile", "0501234567"}, {"credit_limit", 2500.5}, {"opening_balance", 120},
                              {"is_wholesale", 1}, {"commission_type", "amount"}, {"commission_value", 7.5},
                              {"zip_code", "00123"}, {"is_active", 0}});
        // A contact with nothing but a name shows that empty fields and defaults come back
        // unchanged too.
        store.createOrUpdate({{"name", "Plain"}});
        const QList<QVariantMap> before = contactFields(sheet.contactType, sheet);

        const QByteArray file = ListSheets::exportBytes(sheet, {});
        QueryBuilder::table("contacts").where("type", sheet.contactType).destroy();
        const SheetImportSummary summary =
            ListSheets::importFile(sheet, file, ContactSheetImport::forType(*fx.session, sheet.contactType));
        QCOMPARE(summary.inserted, 2);
        QVERIFY(summary.skipped.isEmpty());
        // The export is newest first: the import gives the numbers in that order.
        QList<QVariantMap> after = contactFields(sheet.contactType, sheet);
        // With two contacts, the file lists the second first, so the import gives it the lower
        // number. In number order the new list is therefore the old one backwards, and reversing
        // it lines the pairs up again.
        std::reverse(after.begin(), after.end());
        QCOMPARE(after, before);
    }

    void contactExportFollowsTheList()
    {
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale("en");
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        store.createOrUpdate({{"name", "Amal"}, {"business_name", "Amal Foods"}});
        store.createOrUpdate({{"name", "Badr"}, {"is_active", 0}});
        store.createOrUpdate({{"name", "Dina"}, {"business_name", "Foods of Dina"}});
        // This supplier's name also matches the search for "foods" below, so its absence there
        // shows that the sheet keeps to its own contact type.
        store.setContactType("supplier");
        store.createOrUpdate({{"name", "Foods Mill"}});
        // The query holds the search text first and the filters second. Going through the written
        // file tests what a user would receive, not just the rows chosen for it.
        const auto names = [](const SheetListQuery &query) {
            return column(XlsxReader::read(ListSheets::exportBytes(entity("customers"), query)), "Name");
        };
        QCOMPARE(names({}), QStringList({"Dina", "Badr", "Amal"}));
        // The search ignores case and also looks in the business name: Amal is found only through
        // "Amal Foods".
        QCOMPARE(names({"foods", {}}), QStringList({"Dina", "Amal"}));
        QCOMPARE(names({"2", {}}), QStringList({"Badr"})); // the contact number
        QCOMPARE(names({{}, {{"is_active", 0}}}), QStringList({"Badr"}));
        // All three contacts were created today, so a range that ended yesterday leaves none.
        QCOMPARE(names({{}, {{"date_range", QVariantList{QDate::currentDate().addDays(-3), QDate::currentDate().addDays(-1)}}}}),
                 QStringList());
        // A range list with a single date is accepted as well, and today's date finds all three.
        QCOMPARE(names({{}, {{"date_range", QVariantList{QDate::currentDate()}}}}).size(), 3);
    }

    // Only single products without a parent are exported, with their links' names and their
    // stock in the active branch; the list's filters apply (the offer filter does not).
    void productExport()
    {
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale("en");
        const qint64 category = QueryBuilder::table("categories").insert({{"name", "Drinks"}}).lastInsertId;
        const qint64 tax = QueryBuilder::table("tax_rates").insert({{"name", "VAT 15"}, {"rate", 15}}).lastInsertId;
        const qint64 tea = addProduct({{"name", "Tea"}, {"barcode", "6281234567890"}, {"category_id", category},
                                       {"tax_rate_id", tax}, {"sale_price", 4.5}, {"allow_expiry", 1}});
        // Shares Tea's category but is inactive, so the category filter alone can't tell the two
        // apart.
        addProduct({{"name", "Old Tea"}, {"is_active", 0}, {"category_id", category}});
        // The next three products must stay out of the file: Shirt because of its type, Shirt -
        // Red because it has a parent, and the combo because of its type.
        const qint64 parent = addProduct({{"name", "Shirt"}, {"product_type", "variation"}});
        addProduct({{"name", "Shirt - Red"}, {"parent_id", parent}});
        addProduct({{"name", "Breakfast Combo"}, {"product_type", "combo"}});
        addProduct({{"name", "Soap"}, {"sku", "SP-1"}});
        // Quantities are positive and the type decides the sign, so the stock is 12 - 2 = 10. The
        // 100 received in the North branch must not be added, as that is not the active branch.
        QueryBuilder::table("stock_movements").insert({{"product_id", tea}, {"type", "in"}, {"quantity", 12}});
        QueryBuilder::table("stock_movements").insert({{"product_id", tea}, {"type", "out"}, {"quantity", 2}});
        const qint64 north = QueryBuilder::table("branches").insert({{"name", "North"}}).lastInsertId;
        QueryBuilder::table("stock_movements").insert({{"product_id", tea}, {"branch_id", north}, {"type", "in"}, {"quantity", 100}});

        // No product here is given an offer, so the list would be expected to come out empty if
        // has_offer were applied. Getting three names shows that it is ignored.
        const XlsxTable all = XlsxReader::read(ListSheets::exportBytes(entity("products"), {{}, {{"has_offer", 1}}}));
        QCOMPARE(all.headers.size(), 21);
        QCOMPARE(column(all, "Name"), QStringList({"Soap", "Old Tea", "Tea"}));
        // The export is newest first, so Tea, added first, is the last record.
        const QVariantMap row = all.records.last().values;
        // Text cells are read back as strings and number cells as doubles, hence the quoted
        // barcode beside a stock of 10.0.
        QCOMPARE(row.value("Barcode"), QVariant("6281234567890"));
        QCOMPARE(row.value("Category"), QVariant("Drinks"));
        QCOMPARE(row.value("Tax Rate"), QVariant("VAT 15"));
        QCOMPARE(row.value("Opening Stock"), QVariant(10.0));
        QCOMPARE(row.value("Allow Expiry"), QVariant(1.0));
        // Tea was inserted without this value, so the 1 is the default showing up in the file.
        QCOMPARE(row.value("Sale Price Includes Tax?"), QVariant(1.0));
        QCOMPARE(column(XlsxReader::read(ListSheets::exportBytes(entity("products"), {"sp-1", {}})), "Name"),
                 QStringList({"Soap"}));
        // Filters add up: the category leaves Tea and Old Tea, and is_active then drops Old Tea.
        QCOMPARE(column(XlsxReader::read(ListSheets::exportBytes(entity("products"),
                                                                 {{}, {{"is_active", 1}, {"category_id", category}}})),
                        "Name"),
                 QStringList({"Tea"}));
        // Asking for combos doesn't widen the export: the rule of single products still holds, so
        // nothing is left.
        QVERIFY(XlsxReader::read(ListSheets::exportBytes(entity("products"), {{}, {{"product_type", "combo"}}})).records.isEmpty());
    }

    // A price list typed in a spreadsheet program (written by openpyxl): missing links are
    // created, bad rows are reported with the sheet's own row numbers, a numeric barcode
    // keeps its digits, and the summary reads as the toast shows it.
    void productSheetFromAnotherProgram()
    {
        QString why;
        // Without a working Python side the test is skipped, not failed, and the reason is shown.
        if (!XlsxPython::available(&why))
            QSKIP(qPrintable(why));
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale("en");
        QueryBuilder::table("categories").insert({{"name", "Drinks"}});
        // The header is row 1, so Tea is row 2, the nameless row 3, the blank one 4 and Chips 5.
        // Notes matches no column of the sheet, and the short rows and null cells stand for cells
        // left empty.
        const QJsonArray rows{
            QJsonArray{"Name", "Barcode", "Category", "Unit", "Tax Rate", "Sale Price", "Is Active", "Notes"},
            QJsonArray{"Tea", 6281234567890.0, "drinks", "Box", "15 %", 4.5, "yes", "kept out"},
            QJsonArray{QJsonValue(), "111", "Snacks", "Bag", "VAT", 1, "no"},
            QJsonArray{},
            QJsonArray{"Chips", "222", "Snacks", "bag", 15, "1,000", QJsonValue()}};
        QList<QVariantMap> saved;
        // The callback takes the place of the store: it keeps the records it is given and reports
        // the last one as a duplicate, so 2 records give 1 inserted and 1 skipped.
        const SheetImportSummary summary = ListSheets::importFile(
            entity("products"), XlsxPython::write(rows, "deflated"), [&](const QList<QVariantMap> &records) {
                saved = records;
                return SheetBulkResult{int(records.size()) - 1, {{records.last().value("__rowNumber").toInt(), "Duplicate"}}};
            });
        // The nameless row is refused before the callback is reached, and the blank row is dropped
        // without a report, though it still counts in the row numbers.
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[0].value("barcode"), QVariant("6281234567890"));
        QCOMPARE(saved[0].value("sale_price"), QVariant(4.5));
        QCOMPARE(saved[0].value("__rowNumber"), QVariant(2));
        QVERIFY(!saved[0].contains("Notes"));
        QCOMPARE(saved[1].value("__rowNumber"), QVariant(5));
        QCOMPARE(saved[1].value("sale_price"), QVariant(1000.0)); // typed with a thousands separator
        // An empty cell in Is Active means active.
        QCOMPARE(saved[1].value("is_active"), QVariant(1));
        // "15 %" as text and 15 as a number lead to the same tax rate, so just one is created.
        QCOMPARE(saved[0].value("tax_rate_id"), saved[1].value("tax_rate_id"));
        // The summary joins both sources: row 3 refused by the import itself, then row 5 refused
        // by the callback.
        QCOMPARE(summary.skipped.size(), 2);
        QCOMPARE(summary.skipped[0].rowNumber, 3);
        QCOMPARE(summary.skipped[0].reason, QStringLiteral("Name is required."));
        QCOMPARE(summary.skipped[1].rowNumber, 5);
        QStringList created;
        for (const SheetCreatedLink &link : summary.created)
            created << link.table + ":" + link.name;
        // Links are created in row order. "drinks" finds the existing Drinks whatever the case,
        // and the refused row 3 creates nothing: the unit is "bag" as row 5 spells it, not "Bag",
        // and there is no VAT.
        QCOMPARE(created, QStringList({"units:Box", "tax_rates:15%", "categories:Snacks", "units:bag"}));
        QCOMPARE(ListSheets::summaryText(summary),
                 QStringLiteral("Imported 1 records successfully • 2 rows were skipped • 4 new links were created"));
    }

    // Products saved by the store, exported, wiped and imported again through the store come
    // back field for field: links by name, stock as opening stock, codes as typed.
    void productExportReimportsUnchanged_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void productExportReimportsUnchanged()
    {
        QFETCH(QString, locale);
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale(locale);
        // The links exist before the export and are not wiped later, so the import has to find
        // them by name and create none.
        const qint64 category = QueryBuilder::table("categories").insert({{"name", QStringLiteral("مشروبات")}}).lastInsertId;
        const qint64 unit = QueryBuilder::table("units").insert({{"name", "Box"}}).lastInsertId;
        const qint64 tax = QueryBuilder::table("tax_rates").insert({{"name", "VAT"}, {"rate", 15}}).lastInsertId;
        ProductStore &store = fx.session->store<ProductStore>();
        store.save(ProductForm::fromValues({{"name", QStringLiteral("شاي <أخضر> & نعناع")},
                                            {"product_type", "single"},
                                            {"sku", "T-01"},
                                            {"barcode", "0062812345"},
                                            {"category_id", category},
                                            {"unit_id", unit},
                                            {"tax_rate_id", tax},
                                            {"cost_price", 2.25},
                                            {"sale_price", 4.5},
                                            {"wholesale_price", 4},
                                            {"price_includes_tax", 0},
                                            {"min_stock_level", 3},
                                            {"allow_expiry", 1},
                                            {"expire_after_value", 6},
                                            {"expire_after_type", "months"},
                                            {"opening_stock", 12},
                                            {"is_active", 1}}));
        store.save(ProductForm::fromValues({{"name", "Soap"}, {"product_type", "single"}, {"is_active", 0}}));
        // The export names its links (category, unit, tax rate); the import finds them by name.
        const QStringList fields{"name", "sku", "barcode", "category_name", "unit_name", "tax_rate_name", "cost_price",
                                 "sale_price", "wholesale_price", "price_includes_tax", "min_stock_level", "allow_stock",
                                 "allow_expiry", "expire_after_value", "expire_after_type", "is_active"};
        // Reads through the export's own row source, which supplies the link names and the stock
        // that the products table alone does not show under these fields. It runs once before the
        // wipe and once after the import.
        const auto snapshot = [&] {
            QList<QVariantMap> out;
            for (const SqlRow &row : SheetExportRows::rows(entity("products"), {})) {
                QVariantMap kept;
                for (const QString &field : fields + QStringList{"stock_quantity"})
                    kept.insert(field, row.value(field).toString());
                out << kept;
            }
            return out;
        };
        const QList<QVariantMap> before = snapshot();
        const QByteArray file = ListSheets::exportBytes(entity("products"), {});
        // The file must be built before this wipe. Only products go, while categories, units and
        // tax rates stay for the import to link to.
        QueryBuilder::table("products").destroy();
        const SheetImportSummary summary = ListSheets::importFile(entity("products"), file, ProductSheetImport::forSession(*fx.session));
        QCOMPARE(summary.inserted, 2);
        QVERIFY(summary.created.isEmpty());
        QList<QVariantMap> after = snapshot();
        // Soap heads the export and is imported first, so the other product is now the newest and
        // the list has turned round.
        std::reverse(after.begin(), after.end());
        QCOMPARE(after, before);
    }

    // Absurd prices in a file refuse their rows with the column's message and write nothing
    // of them; the sound row is stored exactly.
    void productImportRefusesAbsurdPrices()
    {
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale("en");
        XlsxListSheet sheet;
        // The price column is written as text so that "1e308" and "NaN" reach the import just as
        // typed.
        sheet.columns = {{"Name", "name", "text"}, {"Sale Price", "sale_price", "text"}};
        sheet.rows = {{{"name", "Gold"}, {"sale_price", "1e308"}}, {{"name", "Cake"}, {"sale_price", "-5"}},
                      {{"name", "Nut"}, {"sale_price", "NaN"}}};
        // Taken before the import, so that the comparison below shows a change in any table
        // covered by the checksums, not only in products.
        const TableChecksums before = TableChecksums::take();
        const SheetImportSummary refused = ListSheets::importFile(entity("products"), XlsxWriter::buildXlsx(sheet),
                                                                  ProductSheetImport::forSession(*fx.session));
        QCOMPARE(refused.inserted, 0);
        QStringList reasons;
        for (const SheetRowIssue &issue : refused.skipped)
            reasons << QString::number(issue.rowNumber) + ": " + issue.reason;
        // 1e308 is still a finite number, so it is the upper limit that stops it. The three data
        // rows are numbered 2 to 4, after the header.
        QCOMPARE(reasons, (QStringList{"2: The Sale Price field may not be greater than 1,000,000,000,000.",
                                       "3: Sale Price must be a valid non-negative number.", "4: Sale Price must be a number."}));
        QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
        sheet.rows = {{{"name", "Tea"}, {"sale_price", "12.35"}}};
        QCOMPARE(ListSheets::importFile(entity("products"), XlsxWriter::buildXlsx(sheet), ProductSheetImport::forSession(*fx.session))
                     .inserted,
                 1);
        QCOMPARE(QueryBuilder::table("products").where("name", "Tea").first().first().toDouble("sale_price"), 12.35);
    }

    // The store itself refuses such a record, whoever hands it over.
    void productStoreRefusesAbsurdFigures()
    {
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale("en");
        // Calls the store directly, with no sheet in between. Each record carries its __rowNumber,
        // as imported ones do. NaN needs a check of its own, because every ordered comparison with
        // it is false and a plain limit would not catch it.
        const ProductStore::BulkImportResult result = fx.session->store<ProductStore>().bulkImport(
            {{{"__rowNumber", 2}, {"name", "Gold"}, {"cost_price", 1e300}},
             {{"__rowNumber", 3}, {"name", "Nut"}, {"sale_price", std::numeric_limits<double>::quiet_NaN()}}});
        QCOMPARE(result.inserted, 0);
        QCOMPARE(result.skipped.size(), 2);
        QCOMPARE(result.skipped.first().reason, QStringLiteral("The Cost Price field may not be greater than 1,000,000,000,000."));
        QCOMPARE(result.skipped.last().reason, QStringLiteral("Sale Price must be a number."));
        QCOMPARE(QueryBuilder::table("products").count(), 0);
    }

    void productImportSkipsTakenCodes()
    {
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale("en");
        fx.session->store<ProductStore>().save(
            ProductForm::fromValues({{"name", "Tea"}, {"product_type", "single"}, {"barcode", "6281234567890"}}));
        XlsxListSheet sheet;
        // Barcode is a number column here, so the cell holds 6281234567890.0 and must become
        // "6281234567890" to be recognised as Tea's code.
        sheet.columns = {{"Name", "name", "text"}, {"Barcode", "barcode", "number"}, {"Category", "category", "text"}};
        sheet.rows = {{{"name", "Green Tea"}, {"barcode", 6281234567890.0}}, {{"name", "Chips"}, {"barcode", 6281234567891.0}, {"category", "Snacks"}}};
        const SheetImportSummary summary = ListSheets::importFile(entity("products"), XlsxWriter::buildXlsx(sheet),
                                                                  ProductSheetImport::forSession(*fx.session));
        QCOMPARE(summary.inserted, 1);
        QCOMPARE(summary.skipped.size(), 1);
        // Green Tea is the first data row, hence row 2. Its refusal does not stop Chips in row 3.
        QCOMPARE(summary.skipped.first().rowNumber, 2);
        const SqlRow chips = QueryBuilder::table("products").where("name", "Chips").first().first();
        QCOMPARE(chips.text("barcode"), QStringLiteral("6281234567891"));
        // The test never adds Snacks itself: the import creates it and ties Chips to the new id.
        QCOMPARE(chips.value("category_id").toLongLong(),
                 QueryBuilder::table("categories").where("name", "Snacks").first().first().value("id").toLongLong());
    }

    // A template has headers but no records, so it serves as the empty file. Template and import
    // run in the same locale, which lets the headers match. The callback must not be called at
    // all, not even with an empty list.
    void headerOnlyImportsNothing()
    {
        ShellFixture fx;
        fx.signInAdmin();
        bool called = false;
        const SheetImportSummary summary =
            ListSheets::importFile(entity("suppliers"), ListSheets::templateBytes(entity("suppliers")),
                                   [&](const QList<QVariantMap> &) {
                                       called = true;
                                       return SheetBulkResult{};
                                   });
        QVERIFY(summary.nothing());
        QVERIFY(!called);
    }

    void templateAndExportFiles()
    {
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale("en");
        // The file is named after the sheet's title in the current language, and the path returned
        // is the one that fileStore reads below.
        QCOMPARE(ListSheets::downloadTemplate(entity("customers")), std::optional<QString>("exports/Customers - Template.xlsx"));
        const XlsxTable table = XlsxReader::read(fileStore().read("exports/Customers - Template.xlsx"));
        QCOMPARE(table.headers.size(), 17);
        // The index counts from 0, so this is the sixteenth of the 17 columns.
        QCOMPARE(table.headers.at(15), QStringLiteral("Wholesale Customer"));
        QVERIFY(table.records.isEmpty());
        Translator::instance().setLocale("ar");
        QCOMPARE(ListSheets::exportList(entity("partners"), {}), std::optional<QString>(QStringLiteral("exports/الشركاء.xlsx")));
        QVERIFY(fileStore().exists(QStringLiteral("exports/الشركاء.xlsx")));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestListSheets)
#include "tst_ListSheets.moc"
