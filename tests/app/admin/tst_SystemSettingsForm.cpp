/*
 * Runs the settings form without any widgets and checks what ends up in the settings and
 * branch_settings tables and in the store's own readings. A test builds a ShellFixture, signs a
 * user in, calls load(true) on the session's SettingStore, seeds what it needs and loads a
 * SystemSettingsForm from that store. It then edits the form and, where writing is the point,
 * saves back into the same store. Seeding has to come before form.load, because the form works on
 * the values it took in there. The helpers read the tables directly, so a result does not rest on
 * what the store keeps in memory.
 */
#include "support/ShellFixture.h"

#include "app/admin/SystemSettingsForm.h"
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/MapDrawState.h"
#include "app/shell/SettingStore.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives a null QVariant when the key has no row, so isNull() in a test covers both a missing row
// and a stored null. Tests that must tell the two apart query the table themselves.
QVariant storedGlobal(const QString &key)
{
    const SqlRows rows = QueryBuilder::table("settings").where("key", key).get();
    return rows.isEmpty() ? QVariant() : rows.first().value("value");
}

// Branch 1 is the default because the tests expect the active branch's values to land there.
QVariant storedBranch(const QString &key, qint64 branch = 1)
{
    const SqlRows rows = QueryBuilder::table("branch_settings").where("branch_id", branch).where("key", key).get();
    return rows.isEmpty() ? QVariant() : rows.first().value("value");
}

// Counts rows in both tables together. It notices added or removed rows, but not a changed value
// in a row that already exists.
int settingRows()
{
    return int(QueryBuilder::table("settings").get().size() + QueryBuilder::table("branch_settings").get().size());
}

// The context is filled by position. The first flag is false here and true for a small screen, the
// second says whether the backups section is available, and the third stays false throughout this
// class.
SystemSettingsForm::Context desktop(bool backups = true)
{
    return {false, backups, false};
}

} // namespace

// The system settings form against the settings store: what a save writes, what it refuses,
// and what the page shows for the form's values.
class TestSystemSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a map marked
    // as drawn in one row cannot decide the reload result of the next.
    void init() { MapDrawState::reset(); }

    // Turns parent switches off while the values that depend on them stay filled in, then checks
    // which of those values the save still writes, clears or replaces.
    void saveWritesKeysUnderTheirConditions()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        SettingStore &settings = fixture.session->settings();
        settings.load(true);
        // A tax rate and automatic backups are stored first so that the save has something to
        // undo. Without the stored 4, the later null check would pass even if the save ignored the
        // key.
        settings.set("default_tax_rate_id", 4);
        settings.set("auto_backup", "true");
        SystemSettingsForm form;
        form.load(settings, desktop());
        QCOMPARE(form.value("default_tax_rate_id").toLongLong(), 4);
        // With tax off, the rate 4 still held by the form must not survive the save. With backups
        // off, auto_backup must be stored as "false" although it is set to true two lines further
        // on.
        form.setValue("allow_tax", false);
        form.setValue("allow_backups", false);
        form.setValue("auto_backup", true);
        // Three kinds of unusable text, empty, letters and a lone space, fall back to 30 daily, 12
        // weekly and 12 monthly copies. A retry count of "0" is raised to 1.
        form.setValue("backup_retention_daily", "");
        form.setValue("backup_retention_weekly", "abc");
        form.setValue("backup_retention_monthly", " ");
        form.setValue("backup_retry_attempts", "0");
        form.setValue("allow_units", false);
        form.setValue("fraction_step", 0.5);
        form.setValue("allow_shift", true);
        QVERIFY(!form.save(settings).refused);
        QVERIFY(storedGlobal("default_tax_rate_id").isNull());
        // The store that was saved into must give the new reading straight away, with no second
        // load.
        QVERIFY(!settings.defaultTaxRateId());
        QCOMPARE(storedGlobal("allow_tax").toString(), QString("false"));
        QCOMPARE(storedGlobal("auto_backup").toString(), QString("false"));
        QCOMPARE(storedGlobal("backup_retention_daily").toString(), QString("30"));
        QCOMPARE(storedGlobal("backup_retention_weekly").toString(), QString("12"));
        QCOMPARE(storedGlobal("backup_retention_monthly").toString(), QString("12"));
        QCOMPARE(storedGlobal("backup_retry_attempts").toString(), QString("1"));
        // Written whatever allow_units shows.
        QCOMPARE(storedGlobal("fraction_step").toString(), QString("0.5"));
        // The test never sets this value, so its row shows that a save also writes untouched keys.
        // It is stored as "1", whereas allow_tax is stored as a word.
        QCOMPARE(storedGlobal("price_includes_tax").toString(), QString("1"));
        // Per-branch keys land on the active branch only.
        QCOMPARE(storedBranch("allow_shift").toString(), QString("true"));
        // A per-branch key must not leave a second copy in the global table.
        QVERIFY(storedGlobal("allow_shift").isNull());
        QVERIFY(settings.allowShift());
        // The prefixes share one row as a JSON object. None was edited here, yet all 12 entries
        // are written, not just the changed ones.
        const QJsonObject prefixes = QJsonDocument::fromJson(storedGlobal("number_prefixes").toByteArray()).object();
        QCOMPARE(prefixes.size(), 12);
        QCOMPARE(prefixes.value("invoice").toString(), QString("INV-"));
        // These sizes pin the complete records, 11 catalogue options kept globally and 13
        // shortcuts kept per branch. Adding an option or an action means changing the number here.
        QCOMPARE(QJsonDocument::fromJson(storedGlobal("catalog_options").toByteArray()).object().size(), 11);
        QCOMPARE(QJsonDocument::fromJson(storedBranch("keyboard_shortcuts").toByteArray()).object().size(), 13);
    }

    // The role may edit settings but has no backup rights, so the save goes through and has to
    // leave out just the backup keys.
    void withoutBackupRightsTheBackupKeysStayAsStored()
    {
        ShellFixture fixture;
        fixture.signInCashier({"settings.view", "settings.edit"});
        SettingStore &settings = fixture.session->settings();
        settings.load(true);
        SystemSettingsForm form;
        form.load(settings, desktop(false));
        QVERIFY(!form.sectionsShown().contains("backups"));
        // Search follows the same rights as the section list, so it cannot lead to a card in a
        // hidden section.
        QVERIFY(form.search("backup").isEmpty());
        // The form takes these values without complaint even though their section is hidden. It is
        // the save that must drop them.
        form.setValue("allow_backups", false);
        form.setValue("backup_retention_daily", "");
        form.save(settings);
        // Each key must have no row at all. The query is made directly because storedGlobal would
        // also give null for a row holding a null.
        for (const char *key : {"allow_backups", "auto_backup", "backup_schedule", "backup_time", "backup_retention_daily",
                                "backup_retention_weekly", "backup_retention_monthly", "backup_retry_attempts"})
            QVERIFY2(QueryBuilder::table("settings").where("key", QLatin1String(key)).get().isEmpty(), key);
        // Shows that the save really ran. If it had written nothing, the loop above would pass
        // without proving anything.
        QVERIFY(!storedGlobal("allow_tax").isNull());
    }

    // Missing rights surface as a thrown AppError, unlike a shortcut clash, which comes back as a
    // refused outcome.
    void viewOnlyRoleWritesNothing()
    {
        ShellFixture fixture;
        fixture.signInCashier({"settings.view"});
        SettingStore &settings = fixture.session->settings();
        settings.load(true);
        // Counted after load(true), so the comparison covers the save attempt alone.
        const int before = settingRows();
        SystemSettingsForm form;
        form.load(settings, desktop(false));
        QSignalSpy changed(&settings, &SettingStore::changed);
        try {
            form.save(settings);
            // Reached only when save returns normally, which is the failure this test looks for.
            QFAIL("saved without settings.edit");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QString("FORBIDDEN"));
        }
        QCOMPARE(settingRows(), before);
        QCOMPARE(changed.count(), 0);
    }

    void shortcutClashRefusesUntilAnActionIsHidden()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        SettingStore &settings = fixture.session->settings();
        settings.load(true);
        const int before = settingRows();
        SystemSettingsForm form;
        form.load(settings, desktop());
        // setBinding returns the action that already holds the key but still applies the new
        // binding. F9 belongs to pay_cash, so pay_card now shares it and both are reported as
        // clashing.
        QCOMPARE(form.setBinding("pay_card", "F9"), QString("pay_cash"));
        QCOMPARE(form.clashingActions(), (QSet<QString>{"pay_cash", "pay_card"}));
        // A clash refuses the save as a whole, and the row count shows that no row was added on
        // the way.
        QVERIFY(form.save(settings).refused);
        QCOMPARE(settingRows(), before);
        // Only shown actions take part in clashes. Switching card payment off hides pay_card,
        // which leaves pay_cash alone on F9 and lets the same bindings be saved.
        form.setValue("allow_payment_card", false);
        QVERIFY(!form.shownActions().contains("pay_card"));
        QVERIFY(form.clashingActions().isEmpty());
        QVERIFY(!form.save(settings).refused);
        // The hidden action keeps its binding, clash and all.
        const ShortcutBindings saved = settings.keyboardShortcuts();
        // The reading is an ordered list of action and key pairs, and pay_card sits at index 10.
        // Reordering the actions breaks this check.
        QCOMPARE(saved.at(10), (QPair<QString, QString>("pay_card", "F9")));
        QVERIFY(!settings.allowPaymentCard());
    }

    void bindingEditorRules()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        SettingStore &settings = fixture.session->settings();
        settings.load(true);
        settings.set("allow_tables", true);
        settings.set("allow_barcode_scan", true);
        // Only two actions are stored, one of them in lower case. The others fall back to their
        // defaults, such as F6 for hold_sale below.
        settings.set("keyboard_shortcuts", QJsonObject{{"manage_tables", "ctrl+shift+m"}, {"price_check", "F2"}});
        SystemSettingsForm form;
        form.load(settings, desktop());
        QCOMPARE(shortcuts::displayShortcut(form.binding("manage_tables")), QString("Ctrl + Shift + M"));
        QVERIFY(!form.differsFromDefault("manage_tables"));
        // F2 is focus_search's default: the price checker clashes with it.
        QCOMPARE(form.clashingActions(), (QSet<QString>{"price_check", "focus_search"}));
        // Matching ignores case, since "Ctrl+Shift+M" is found to clash with the stored
        // "ctrl+shift+m".
        QCOMPARE(form.setBinding("hold_sale", "Ctrl+Shift+M"), QString("manage_tables"));
        QVERIFY(form.clashingActions().contains("hold_sale") && form.clashingActions().contains("manage_tables"));
        QVERIFY(form.differsFromDefault("hold_sale"));
        form.resetBinding("hold_sale");
        QCOMPARE(form.binding("hold_sale"), QString("F6"));
        QVERIFY(!form.differsFromDefault("hold_sale"));
        // Switching the price checker off hides it and lifts its clash at once.
        form.setValue("allow_barcode_scan", false);
        QVERIFY(!form.shownActions().contains("price_check"));
        QVERIFY(form.clashingActions().isEmpty());
        for (const auto &result : form.search("price checker"))
            QVERIFY(result.cardId != "set-shortcut_price_check");
        // An empty binding clears the shortcut and clashes with nothing, so no other action is
        // returned.
        QCOMPARE(form.setBinding("clear_cart", ""), QString());
        QVERIFY(!form.save(settings).refused);
        // The cleared action is stored as an empty string, the hidden price checker keeps F2, and
        // manage_tables keeps its lower case. Tidying for display does not reach the stored text.
        const QJsonObject stored = QJsonDocument::fromJson(storedBranch("keyboard_shortcuts").toByteArray()).object();
        QCOMPARE(stored.value("clear_cart").toString(), QString(""));
        QCOMPARE(stored.value("price_check").toString(), QString("F2"));
        QCOMPARE(stored.value("manage_tables").toString(), QString("ctrl+shift+m"));
    }

    // A save is all or nothing: an error inside the writes must leave both tables, the store's
    // readings and the changed signal untouched.
    void failedWriteLeavesEverythingAsItWas()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        SettingStore &settings = fixture.session->settings();
        settings.load(true);
        // The trigger rejects a single key when its row is inserted, so the error comes from the
        // database during the writes and not from the form's own checks.
        QueryBuilder::open()->execute(TestDataDir::triggerSql("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'allow_representatives' "
                                      "BEGIN SELECT RAISE(ABORT, 'locked setting'); END"),
                                      {});
        // Taken after the trigger exists and before the form is loaded, as the state to return to.
        const SqlRows globals = QueryBuilder::table("settings").orderByAsc("key").get();
        const SqlRows branch = QueryBuilder::table("branch_settings").get();
        const QHash<QString, QVariant> readings = settings.values();
        SystemSettingsForm form;
        form.load(settings, desktop());
        // The edits span both tables, allow_shift per branch and the others including global keys,
        // so undoing the writes in one table would not be enough.
        form.setValue("allow_shift", true);
        form.setValue("allow_tables", true);
        form.setValue("allow_representatives", true);
        form.setPrefix("invoice", "S-");
        QSignalSpy changed(&settings, &SettingStore::changed);
        // Accepts any exception derived from std::exception, so the test does not depend on how
        // the database error is wrapped.
        QVERIFY_THROWS_EXCEPTION(std::exception, form.save(settings));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(QueryBuilder::table("settings").orderByAsc("key").get().size(), globals.size());
        QCOMPARE(QueryBuilder::table("branch_settings").get().size(), branch.size());
        // Compares the whole set of readings in memory, which would differ if the store took over
        // new values before the write had succeeded.
        QCOMPARE(settings.values(), readings);
        QVERIFY(!settings.allowTables());
        // The form keeps what the user typed.
        QVERIFY(form.isOn("allow_tables"));
        QCOMPARE(form.prefix("invoice"), QString("S-"));
    }

    // A reload needs two things at once: the map settings changed, and a map from a provider that
    // needs a key was already drawn. The three rows cover both together and each one missing.
    void mapReloadOnlyAfterAKeyProviderMapWasDrawn_data()
    {
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QString>("storedProvider");
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<QString>("typedKey");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("reload");
        QTest::newRow("key changed, map drawn") << true << "google" << "AIza-old" << "AIza-new " << true << true;
        QTest::newRow("first choice of google") << false << "osm" << "" << "AIza-new" << true << false;
        // The leading space is trimmed before comparing, so " AIza-old" equals the stored key and
        // counts as no change.
        QTest::newRow("nothing changed, map drawn") << true << "google" << "AIza-old" << " AIza-old" << false << false;
    }

    void mapReloadOnlyAfterAKeyProviderMapWasDrawn()
    {
        QFETCH(bool, drawn);
        QFETCH(QString, storedProvider);
        QFETCH(QString, storedKey);
        QFETCH(QString, typedKey);
        QFETCH(bool, changed);
        QFETCH(bool, reload);
        ShellFixture fixture;
        fixture.signInAdmin();
        SettingStore &settings = fixture.session->settings();
        settings.load(true);
        settings.set("map_provider", storedProvider);
        settings.set("google_maps_api_key", storedKey);
        // Must come before the save, whose outcome depends on whether such a map has been drawn.
        if (drawn)
            MapDrawState::markKeyProviderShown();
        SystemSettingsForm form;
        form.load(settings, desktop());
        form.setValue("map_provider", "google");
        form.setValue("google_maps_api_key", typedKey);
        const SystemSettingsForm::Outcome outcome = form.save(settings);
        QCOMPARE(outcome.mapChanged, changed);
        QCOMPARE(outcome.reloadMap, reload);
        // The stored key is the trimmed one, so "AIza-new " is written as "AIza-new".
        QCOMPARE(storedGlobal("google_maps_api_key").toString(), typedKey.trimmed());
    }

    void sectionsAndSearchFollowTheScreenAndTheForm()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        SettingStore &settings = fixture.session->settings();
        settings.load(true);
        settings.set("allow_representatives", true);
        SystemSettingsForm form;
        // Loaded as a small screen, where a request for shortcuts falls back to general and the
        // map section is left out.
        form.load(settings, {true, true, false});
        QCOMPARE(form.initialSection("shortcuts"), QString("general"));
        QVERIFY(!form.sectionsShown().contains("map"));
        // Loading the same form again replaces its context, so the shortcuts section can now be
        // opened. An unknown name still falls back to general.
        form.load(settings, desktop());
        QCOMPARE(form.initialSection("shortcuts"), QString("shortcuts"));
        QCOMPARE(form.initialSection("nowhere"), QString("general"));
        QCOMPARE(form.sectionsShown().size(), 10);

        // The search reads the titles the user sees.
        fixture.session->translator().setLocale("en");
        // Captures the form by reference, so each call sees the values and the language in force
        // at that moment.
        const auto ids = [&](const QString &text) {
            QStringList list;
            for (const auto &result : form.search(text))
                list << result.cardId;
            return list;
        };
        // The query is trimmed and matched without regard to case.
        QVERIFY(ids("  ALLOW SKU ").contains("set-allow_sku"));
        QVERIFY(ids("voucher").contains("set-prefix_voucher"));
        QVERIFY(ids("held sales").contains("set-shortcut_held_sales"));
        QVERIFY(!ids("retention").contains("set-backup_retention")); // automatic backups are off
        form.setValue("auto_backup", true);
        QVERIFY(ids("retention").contains("set-backup_retention"));
        // Titles and hints beyond ASCII are read as UTF-8.
        QVERIFY(ids("keep — the limit").contains("set-backup_retention"));
        // The key field can be found only while the chosen provider uses it, so picking google
        // makes it appear in the results.
        QVERIFY(!ids("api key").contains("set-google_maps_api_key"));
        form.setValue("map_provider", "google");
        QVERIFY(ids("api key").contains("set-google_maps_api_key"));
        // Changing the language takes effect on the next search, with no reload of the form.
        fixture.session->translator().setLocale("ar");
        QVERIFY(ids("الباركود").contains("set-allow_barcode"));
        // Samples use the number 7. Padded to five digits it reads 00007, and the invoice prefix
        // makes it INV-00007.
        QCOMPARE(SystemSettingsForm::paddingLabel(5), QString("5 · 00007"));
        QCOMPARE(form.prefixSample("invoice"), QString("INV-00007"));
    }

    // Separates the options as chosen from the options in effect. A design or a switch can turn
    // one off without overwriting the choice.
    void catalogueOptionsFollowTheDesignAndSwitches()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        SettingStore &settings = fixture.session->settings();
        settings.load(true);
        SystemSettingsForm form;
        form.load(settings, desktop());
        form.setValue("catalog_design", "column_list");
        form.setValue("allow_category", false);
        // The column_list design hides the image option, but the form still holds it as true, so
        // the user's choice is not lost.
        QVERIFY(!form.isCatalogOptionShown("show_image"));
        QVERIFY(form.catalogOption("show_image"));
        const QJsonObject effective = form.effectiveCatalogOptions();
        QVERIFY(!effective.value("show_image").toBool());
        // Off because categories are disabled, while show_description, which neither change
        // touches, stays on.
        QVERIFY(!effective.value("group_by_category").toBool());
        QVERIFY(effective.value("show_description").toBool());
        form.save(settings);
        // The stored record keeps every option; the reading applies the design.
        QVERIFY(settings.catalogOptionsRaw().value("show_image").toBool());
        QVERIFY(!settings.catalogOptions().value("show_image").toBool());
    }
};

// Creates an application object without a GUI, so no widget can be made in these tests.
QTEST_GUILESS_MAIN(TestSystemSettingsForm)
#include "tst_SystemSettingsForm.moc"
