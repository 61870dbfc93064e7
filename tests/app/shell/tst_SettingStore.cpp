/*
 * Checks how stored setting texts become typed values, and how writes are allowed, routed and read
 * back. The data-driven cast tests put rows straight into the tables, load the store and ask a
 * getter, so they see the cast and default rules apart from the write path. Later tests go through
 * set, setMany or applyBusinessCategory and compare the getter with the raw row. Two layers are in
 * play: the global settings table, and branch_settings laid over it for the branch last applied.
 * After a direct table write, the tests call load or applyBranch before they ask a getter.
 */
#include "support/ShellFixture.h"

#include "app/core/AppError.h"
#include "app/data/DocumentNumbers.h"
#include "app/shell/BranchStore.h"
#include "app/shell/SettingStore.h"
#include "app/i18n/Translator.h"
#include "support/RefusalText.h"
#include "support/TableChecksums.h"

#include <QJsonObject>
#include <QtTest>

#include <functional>

namespace {

using Getter = std::function<QVariant(const SettingStore &)>;

// Lets a data row pick its getter by name. Each entry wraps the result in a QVariant, so bool,
// number and text getters share one signature. A getter newly named in the data needs an entry
// here, or castsAndDefaults stops at its contains check.
const QHash<QString, Getter> &getters()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // for every data row.
    static const QHash<QString, Getter> table{
        {"allowStock", [](const SettingStore &s) { return QVariant(s.allowStock()); }},
        {"roundingDigits", [](const SettingStore &s) { return QVariant(s.roundingDigits()); }},
        {"fractionStep", [](const SettingStore &s) { return QVariant(s.fractionStep()); }},
        {"backupTime", [](const SettingStore &s) { return QVariant(s.backupTime()); }},
        {"invoiceDesign", [](const SettingStore &s) { return QVariant(s.invoiceDesign()); }},
        {"whatsappCountryCode", [](const SettingStore &s) { return QVariant(s.whatsappCountryCode()); }},
        {"mapProvider", [](const SettingStore &s) { return QVariant(s.mapProvider()); }},
        {"priceIncludesTax", [](const SettingStore &s) { return QVariant(s.priceIncludesTax()); }},
        {"backupRetentionDaily", [](const SettingStore &s) { return QVariant(s.backupRetentionDaily()); }},
        {"numberPadStart", [](const SettingStore &s) { return QVariant(s.numberPadStart()); }},
        {"catalogDesign", [](const SettingStore &s) { return QVariant(s.catalogDesign()); }},
        {"defaultTaxRateId", [](const SettingStore &s) {
             // An empty optional becomes the text "none", so a row can expect "no tax rate"
             // explicitly; an invalid QVariant would print as empty text and hide the difference.
             const auto id = s.defaultTaxRateId();
             return id ? QVariant(*id) : QVariant(QStringLiteral("none"));
         }},
        {"variationDisplay", [](const SettingStore &s) { return QVariant(s.variationDisplay()); }},
        {"allowModifier", [](const SettingStore &s) { return QVariant(s.allowModifier()); }},
    };
    return table;
}

// Markers for the "stored" column, not texts that get saved: NoRow deletes the key's row, NullRow
// writes an SQL null. Both differ from "", which is a stored value with a result of its own: for
// invoice_design "" gives thermal_80, while either marker gives thermal_58.
const QString NoRow = QStringLiteral("<no row>");
const QString NullRow = QStringLiteral("<null>");

} // namespace

// QtTest runs each private slot as a test, and a slot with a _data partner once for each row. Each
// test builds its own ShellFixture and takes the store from that fixture's session, so no store is
// shared through members.
class TestSettingStore : public QObject
{
    Q_OBJECT
private slots:
    void castsAndDefaults_data();
    void castsAndDefaults();
    void round_data();
    void round();
    void invoiceOptionsFollowFeatureSwitches();
    void branchLayerChangesWithoutReload();
    void setNeedsTheRight();
    void pagesWriteTheirOwnKeys();
    void setWritesPerBranchKeysToTheActiveBranch();
    void applyBusinessCategory();
    void numberingReadsTheStore();
    void aHugePaddingPadsByTheDefault();
    void textsKeepTheirLengths_data();
    void textsKeepTheirLengths();
};

// Each row names the settings key, the text to store, the getter to ask and the value expected.
// Where a getter has limits, the rows sit on both sides of them.
void TestSettingStore::castsAndDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QVariant>("expected");

    // Truth is a narrow match: "1" and "true" read as true, but "yes" does not and reads as false.
    // Null is not false; it falls back to the default, which is true for allow_stock.
    QTest::newRow("allow_stock 0") << "allow_stock" << "0" << "allowStock" << QVariant(false);
    QTest::newRow("allow_stock yes") << "allow_stock" << "yes" << "allowStock" << QVariant(false);
    QTest::newRow("allow_stock null") << "allow_stock" << NullRow << "allowStock" << QVariant(true);
    QTest::newRow("allow_stock 1") << "allow_stock" << "1" << "allowStock" << QVariant(true);
    QTest::newRow("allow_modifier true") << "allow_modifier" << "true" << "allowModifier" << QVariant(true);
    QTest::newRow("rounding abc") << "rounding_digits" << "abc" << "roundingDigits" << QVariant(2);
    // Fractions are cut, not rounded: 3.7 gives 3. Text that is no number and values below zero
    // read as the default 2.
    QTest::newRow("rounding 3.7") << "rounding_digits" << "3.7" << "roundingDigits" << QVariant(3);
    QTest::newRow("rounding -1") << "rounding_digits" << "-1" << "roundingDigits" << QVariant(2);
    QTest::newRow("rounding seeded") << "rounding_digits" << NoRow << "roundingDigits" << QVariant(2);
    QTest::newRow("fraction 0.3") << "fraction_step" << "0.3" << "fractionStep" << QVariant(0.25);
    QTest::newRow("fraction 0.125") << "fraction_step" << "0.125" << "fractionStep" << QVariant(0.125);
    // Two fallbacks differ here: a malformed time reads as 02:00, a missing row as 23:00. The
    // format is strict, so 7:30 without its leading zero counts as malformed, as does hour 24.
    QTest::newRow("backup 24:00") << "backup_time" << "24:00" << "backupTime" << QVariant("02:00");
    QTest::newRow("backup 7:30") << "backup_time" << "7:30" << "backupTime" << QVariant("02:00");
    QTest::newRow("backup 07:30") << "backup_time" << "07:30" << "backupTime" << QVariant("07:30");
    QTest::newRow("backup no row") << "backup_time" << NoRow << "backupTime" << QVariant("23:00");
    // Empty text is treated as a stored but unusable design and gives thermal_80; with no row or a
    // null the default is thermal_58.
    QTest::newRow("design empty") << "invoice_design" << "" << "invoiceDesign" << QVariant("thermal_80");
    QTest::newRow("design no row") << "invoice_design" << NoRow << "invoiceDesign" << QVariant("thermal_58");
    QTest::newRow("design null") << "invoice_design" << NullRow << "invoiceDesign" << QVariant("thermal_58");
    // The plus sign and the trailing space are dropped, leaving the bare digits.
    QTest::newRow("country code") << "whatsapp_country_code" << "+20 " << "whatsappCountryCode" << QVariant("20");
    // Only the provider is stored, with no map key beside it, so the choice of google cannot be
    // honoured and reads as osm.
    QTest::newRow("google without key") << "map_provider" << "google" << "mapProvider" << QVariant("osm");
    // Zero is a real choice for this key and must survive the cast; only junk falls back to 1. The
    // retention rows below differ: there 0 is out of range and reads as 30.
    QTest::newRow("tax included 0") << "price_includes_tax" << "0" << "priceIncludesTax" << QVariant(0);
    QTest::newRow("tax included junk") << "price_includes_tax" << "x" << "priceIncludesTax" << QVariant(1);
    QTest::newRow("retention 0") << "backup_retention_daily" << "0" << "backupRetentionDaily" << QVariant(30);
    QTest::newRow("retention 7.9") << "backup_retention_daily" << "7.9" << "backupRetentionDaily" << QVariant(7);
    // Empty text counts as the number 0, and 0 is an allowed width, so the default of 5 does not
    // step in.
    QTest::newRow("pad empty reads 0") << "number_pad_start" << "" << "numberPadStart" << QVariant(0);
    // Counts past the widest their pages offer read as the default, as -5 does.
    QTest::newRow("rounding 4") << "rounding_digits" << "4" << "roundingDigits" << QVariant(4);
    // The fraction is cut before the upper limit is tested: 4.9 becomes 4, which is allowed.
    // Testing first would find 4.9 above 4 and give the default 2.
    QTest::newRow("rounding 4.9") << "rounding_digits" << "4.9" << "roundingDigits" << QVariant(4);
    QTest::newRow("rounding 5") << "rounding_digits" << "5" << "roundingDigits" << QVariant(2);
    QTest::newRow("rounding 99") << "rounding_digits" << "99" << "roundingDigits" << QVariant(2);
    // "inf" can parse as a double but has no integer value, so it has to be turned away before any
    // conversion to int.
    QTest::newRow("rounding inf") << "rounding_digits" << "inf" << "roundingDigits" << QVariant(2);
    QTest::newRow("pad 10") << "number_pad_start" << "10" << "numberPadStart" << QVariant(10);
    QTest::newRow("pad 11") << "number_pad_start" << "11" << "numberPadStart" << QVariant(5);
    QTest::newRow("pad 1e9") << "number_pad_start" << "1e9" << "numberPadStart" << QVariant(5);
    QTest::newRow("pad -5") << "number_pad_start" << "-5" << "numberPadStart" << QVariant(5);
    // A finite double far beyond the range of int. Converting it unchecked is undefined in C++, so
    // the limit must be applied while the value is still a double.
    QTest::newRow("retention 1e300") << "backup_retention_daily" << "1e300" << "backupRetentionDaily" << QVariant(30);
    QTest::newRow("catalog unknown") << "catalog_design" << "poster" << "catalogDesign" << QVariant("image_grid");
    QTest::newRow("tax rate empty") << "default_tax_rate_id" << "" << "defaultTaxRateId" << QVariant("none");
    // Written as a double, but the comparison is made on text, where 3.0 prints as "3" just like
    // an integer id.
    QTest::newRow("tax rate 3") << "default_tax_rate_id" << "3" << "defaultTaxRateId" << QVariant(3.0);
    QTest::newRow("tax rate junk") << "default_tax_rate_id" << "x" << "defaultTaxRateId" << QVariant("none");
    QTest::newRow("variation groups") << "variation_display" << "groups" << "variationDisplay" << QVariant("groups");
    QTest::newRow("variation other") << "variation_display" << "tree" << "variationDisplay" << QVariant("single");
}

// Puts one stored text in place, loads the store and compares what the named getter answers.
void TestSettingStore::castsAndDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, getter);
    QFETCH(QVariant, expected);

    ShellFixture fixture;
    // The upsert on "key" replaces a row the fixture may already hold, where a plain insert could
    // leave or hit a duplicate. For the same reason NoRow has to delete: merely not writing would
    // test a seeded value.
    if (stored != NoRow)
        QueryBuilder::table("settings").upsert({{"key", key}, {"value", stored == NullRow ? QVariant() : QVariant(stored)}},
                                               {"key"});
    else
        QueryBuilder::table("settings").where("key", key).destroy();
    SettingStore &settings = fixture.session->settings();
    settings.load();
    // Looking up an absent name would return an empty std::function, and calling that throws
    // std::bad_function_call. This check reports a mistyped getter name as a plain failure
    // instead.
    QVERIFY(getters().contains(getter));
    const QVariant actual = getters().value(getter)(settings);
    // Compared as text so that one column can hold bools, numbers and strings. The price is that
    // the type goes unchecked: false and "false" would count as equal.
    QCOMPARE(actual.toString(), expected.toString());
}

// The expected values match floor(value * 10^digits + 0.5), so halves go up towards positive
// infinity: 2.5 gives 3, but -2.5 gives -2. Binary doubles decide the near halves: 2.675 * 100
// comes out as 267.5 and rounds to 2.68, while 1.005 * 100 lands just under 100.5 and gives 1.0.
void TestSettingStore::round_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("2.675 halves up") << "2" << QVariant(2.675) << 2.68;
    QTest::newRow("1.005 stays below") << "2" << QVariant(1.005) << 1.0;
    QTest::newRow("2.5 at 0") << "0" << QVariant(2.5) << 3.0;
    QTest::newRow("-2.5 at 0") << "0" << QVariant(-2.5) << -2.0;
    QTest::newRow("text number") << "2" << QVariant("3.14159") << 3.14;
    QTest::newRow("not a number") << "2" << QVariant("abc") << 0.0;
    QTest::newRow("three digits") << "3" << QVariant(1.23456) << 1.235;
}

// Rounding takes its digits from the store, so the setting is written and loaded before round is
// called. QCOMPARE allows doubles a tiny relative difference, except against 0.0, where the match
// must be exact.
void TestSettingStore::round()
{
    QFETCH(QString, digits);
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    ShellFixture fixture;
    QueryBuilder::table("settings").upsert({{"key", "rounding_digits"}, {"value", digits}}, {"key"});
    fixture.session->settings().load();
    QCOMPARE(fixture.session->settings().round(value), expected);
}

// Stored options are laid over the defaults, and feature switches then have the last word: "sku"
// is stored as true but comes out false because allow_sku is 0.
void TestSettingStore::invoiceOptionsFollowFeatureSwitches()
{
    ShellFixture fixture;
    QueryBuilder::table("settings").insert({{"key", "allow_sku"}, {"value", "0"}});
    QueryBuilder::table("branch_settings")
        .insert({{"branch_id", 1},
                 {"key", "invoice_options"},
                 {"value", R"({"columns":{"sku":true,"barcode":true},"labels":{"Paid":"Cash in"},"junk":1,
                              "print_mode":"","printer_name":""})"}});
    SettingStore &settings = fixture.session->settings();
    settings.load();
    settings.applyBranch(1);
    const QJsonObject options = settings.invoiceOptions();
    QCOMPARE(options.value("columns").toObject().value("sku").toBool(), false);
    QCOMPARE(options.value("columns").toObject().value("barcode").toBool(), true);
    QCOMPARE(options.value("columns").toObject().value("total").toBool(), true);
    // A label stored under "Paid" is handed out under "Amount Paid", so the custom text survives
    // the different key. An empty print_mode counts as unset and reads as "preview".
    QCOMPARE(options.value("labels").toObject().value("Amount Paid").toString(), QString("Cash in"));
    QCOMPARE(options.value("print_mode").toString(), QString("preview"));
    QVERIFY(!options.contains("junk"));
    // Shift numbers and the previous balance follow their switches (both off by default).
    QCOMPARE(options.value("info").toObject().value("shift_number").toBool(), false);
    QCOMPARE(options.value("totals").toObject().value("previous_balance").toBool(), false);

    // Unreadable JSON never fails: the defaults.
    QueryBuilder::table("branch_settings").where("key", "invoice_options").update({{"value", "{not json"}});
    // The update bypassed the store, so the branch is applied again to make it read the broken
    // text.
    settings.applyBranch(1);
    QCOMPARE(settings.invoiceOptions().value("details_layout").toString(), QString("two"));
}

// Shows the fallback order for one key: the second branch has its own row and reads "Shop Two",
// while branch 1 has none and reads the global row.
void TestSettingStore::branchLayerChangesWithoutReload()
{
    ShellFixture fixture;
    const qint64 second = QueryBuilder::table("branches").insert({{"name", "Second"}}).lastInsertId;
    QueryBuilder::table("branch_settings").insert({{"branch_id", second}, {"key", "store_name"}, {"value", "Shop Two"}});
    // A per-branch key found in the global table does not leak into a branch.
    QueryBuilder::table("settings").insert({{"key", "store_name"}, {"value", "Stale global"}});
    SettingStore &settings = fixture.session->settings();
    settings.applyBranch(second);
    QCOMPARE(settings.storeName(), QString("Shop Two"));
    settings.applyBranch(1);
    QCOMPARE(settings.storeName(), QString("Stale global"));
    QueryBuilder::table("settings").where("key", "store_name").destroy();
    // The row was deleted behind the store's back, so the global layer is reloaded. With the key
    // in neither layer, the name is empty text.
    settings.load(true);
    QCOMPARE(settings.storeName(), QString(""));
    settings.applyBranch(second);
    QCOMPARE(settings.storeName(), QString("Shop Two"));
}

// Holding settings.view is not enough to save: set must throw, and neither the table nor the value
// in memory may change.
void TestSettingStore::setNeedsTheRight()
{
    ShellFixture fixture;
    fixture.signInCashier({"pos.use", "settings.view"});
    SettingStore &settings = fixture.session->settings();
    settings.load();
    // A try block instead of QVERIFY_THROWS_EXCEPTION, because the error's code is compared too.
    // If set does not throw, QFAIL ends the test at once.
    try {
        settings.set("currency", "USD");
        QFAIL("a user without settings.edit saved a setting");
    } catch (const AppError &error) {
        QCOMPARE(error.code(), QString("FORBIDDEN"));
    }
    QVERIFY(!QueryBuilder::table("settings").where("key", "currency").exists());
    QCOMPARE(settings.currency(), QString("ج.م"));
}

// The right depends on the key: barcode_labels.view is enough to save label_options, though this
// user lacks settings.edit. The WhatsApp keys are still refused.
void TestSettingStore::pagesWriteTheirOwnKeys()
{
    ShellFixture fixture;
    fixture.signInCashier({"barcode_labels.view"});
    SettingStore &settings = fixture.session->settings();
    settings.load();
    settings.set("label_options", QJsonObject{{"preset", "a4_sheet"}});
    QCOMPARE(settings.labelOptions().value("preset").toString(), QString("a4_sheet"));
    // Only "preset" was saved, so show_price has to come from the defaults; a partial object must
    // not wipe the other options.
    QCOMPARE(settings.labelOptions().value("show_price").toBool(), true);
    QVERIFY_THROWS_EXCEPTION(AppError, settings.set("whatsapp_message", "Hi"));
    QVERIFY_THROWS_EXCEPTION(AppError, settings.set("allow_whatsapp", false));
}

void TestSettingStore::setWritesPerBranchKeysToTheActiveBranch()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    const qint64 second = QueryBuilder::table("branches").insert({{"name", "Second"}}).lastInsertId;
    SettingStore &settings = fixture.session->settings();
    // Making the branch active is enough to move both reads and writes to it; the test calls no
    // applyBranch of its own.
    fixture.session->branches().setActive(second, false);

    // Three cases in a row: allow_shift belongs to the branch, rounding_digits is global, and a
    // null currency clears the value back to its default.
    settings.set("allow_shift", true);
    settings.set("rounding_digits", 3);
    settings.set("currency", QVariant());
    QVERIFY(settings.allowShift());
    QCOMPARE(settings.roundingDigits(), 3);
    QCOMPARE(settings.currency(), QString("ج.م")); // null reads as the default
    const SqlRows branchRow = QueryBuilder::table("branch_settings").where("branch_id", second).where("key", "allow_shift").get();
    QCOMPARE(branchRow.size(), 1);
    // A bool is saved as the text "true", one of the forms the cast reads as true.
    QCOMPARE(branchRow.first().text("value"), QString("true"));
    QVERIFY(!QueryBuilder::table("settings").where("key", "allow_shift").exists());
    QCOMPARE(QueryBuilder::table("settings").where("key", "rounding_digits").first().first().text("value"), QString("3"));

    // Branch 1 has no allow_shift row, so the switch falls back to off. A value still on here
    // would mean the second branch's layer had stayed in place.
    fixture.session->branches().setActive(1, false);
    QVERIFY(!settings.allowShift());
}

// One call takes the system switches, the invoice settings and the category key from a preset, and
// marks the shop as onboarded.
void TestSettingStore::applyBusinessCategory()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    SettingStore &settings = fixture.session->settings();
    settings.load();
    // The options are partial on purpose: print_mode and one column are given, so the other
    // columns must come through the merge.
    const QJsonObject preset{
        {"key", "restaurant"},
        {"system", QJsonObject{{"allow_tables", true}, {"allow_stock", false}}},
        {"invoice", QJsonObject{{"invoice_design", "a4"},
                                {"invoice_options", QJsonObject{{"print_mode", "silent"},
                                                                {"columns", QJsonObject{{"discount", true}}}}}}},
    };
    settings.applyBusinessCategory(preset);
    QVERIFY(settings.allowTables());
    QVERIFY(!settings.allowStock());
    QCOMPARE(settings.invoiceDesign(), QString("a4"));
    QCOMPARE(settings.businessCategory(), QString("restaurant"));
    QVERIFY(settings.isOnboarded());
    const QJsonObject options = settings.invoiceOptions();
    QCOMPARE(options.value("print_mode").toString(), QString("silent"));
    QVERIFY(options.value("columns").toObject().value("discount").toBool());
    QVERIFY(options.value("columns").toObject().value("qty").toBool()); // kept from the defaults
    QCOMPARE(QueryBuilder::table("settings").where("key", "allow_tables").first().first().text("value"), QString("true"));

    // A fresh load reads back what was written.
    settings.load(true);
    QVERIFY(settings.isOnboarded());
    QCOMPARE(settings.invoiceOptions().value("print_mode").toString(), QString("silent"));
}

// The format functions take only the number, and get prefix and width from the store. A width of 3
// turns 7 into "007"; the saved prefixes name only "invoice", so vouchers keep the default "VCH-".
void TestSettingStore::numberingReadsTheStore()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    SettingStore &settings = fixture.session->settings();
    settings.set("number_prefixes", QJsonObject{{"invoice", "S-"}});
    settings.set("number_pad_start", 3);
    QCOMPARE(numbering::formatInvoiceNumber(7), QString("S-007"));
    QCOMPARE(numbering::formatVoucherNumber(7), QString("VCH-007"));
}

// A width of 1e9 must never reach the padding, which would then try to build a text of a billion
// characters. The getter's limit stops it, so 7 is padded to five digits.
void TestSettingStore::aHugePaddingPadsByTheDefault()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    SettingStore &settings = fixture.session->settings();
    settings.set("number_pad_start", 1e9);
    // Written as given; the getter reads the default width.
    QCOMPARE(QueryBuilder::table("settings").where("key", "number_pad_start").first().first().toDouble("value"), 1e9);
    QCOMPARE(settings.numberPadStart(), 5);
    QCOMPARE(numbering::formatInvoiceNumber(7), QString("INV-00007"));
}

// An empty error means the text is accepted. Each limit is tried at its last allowed length and
// one past it: 191 and 192 for the store name, 255 and 256 for the address.
void TestSettingStore::textsKeepTheirLengths_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("error");
    QTest::newRow("store name of 191") << "store_name" << 191 << "";
    QTest::newRow("store name of 192") << "store_name" << 192 << "Store Name may not be longer than 191 characters.";
    QTest::newRow("store name of 100,000") << "store_name" << 100000
                                           << "Store Name may not be longer than 191 characters.";
    QTest::newRow("currency of 100,000") << "currency" << 100000 << "Currency may not be longer than 191 characters.";
    QTest::newRow("address of 255") << "address" << 255 << "";
    QTest::newRow("address of 256") << "address" << 256 << "Address may not be longer than 255 characters.";
    QTest::newRow("an empty store name") << "store_name" << 0 << "";
}

// Runs the same value through set and setMany, since a limit checked in only one of them would
// leave the other open.
void TestSettingStore::textsKeepTheirLengths()
{
    QFETCH(QString, key);
    QFETCH(int, length);
    QFETCH(QString, error);
    ShellFixture fixture;
    fixture.signInAdmin();
    // The expected messages are English, so the locale is switched for the two calls. It is set
    // back before the first QCOMPARE: a failing check returns from the test at once and would
    // leave the shared translator in English.
    Translator::instance().setLocale(QStringLiteral("en"));
    SettingStore &settings = fixture.session->settings();
    const QString value(length, QLatin1Char('s'));
    const TableChecksums before = TableChecksums::take();
    const RefusalText refusal = RefusalText::of([&] { settings.set(key, value); });
    const RefusalText many = RefusalText::of([&] { settings.setMany({{key, value}}); });
    Translator::instance().setLocale(QStringLiteral("ar"));
    QCOMPARE(refusal.en, error);
    QCOMPARE(many.en, error);
    // A refusal must be complete: the message is translated and no table differs from the
    // checksums taken before both calls. There is nothing to read back, so the test ends here.
    if (!error.isEmpty()) {
        QVERIFY(refusal.translated());
        QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
        return;
    }
    // Reloading makes the comparison use the saved row and not the value set left in memory, so a
    // text cut short in the table would show.
    fixture.session->settings().load(true);
    QCOMPARE(settings.value(key).toString(), value);
}

// The guiless main creates a QCoreApplication only, as no widget is built here. The moc file has
// to be included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSettingStore)
#include "tst_SettingStore.moc"
