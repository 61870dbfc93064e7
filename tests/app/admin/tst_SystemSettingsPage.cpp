/*
 * Drives the settings page through the router and its real widgets, then checks the screen, the
 * toasts and the store. A test builds a ScreenFixture in one language, registers the admin pages,
 * signs a user in, stores what it needs and shows a view of a chosen size before open() pushes the
 * route. The size matters because a narrow view loses the shortcuts and map sections. MapDrawState
 * and CatalogPreviewSource are reached through static calls and outlast a fixture, so they are
 * reset before each test.
 */
#include "app/admin/ui/AdminRoutes.h"
#include "app/admin/ui/CatalogDesignCard.h"
#include "app/admin/ui/CatalogPreviewView.h"
#include "app/admin/ui/SettingCard.h"
#include "app/admin/ui/ShortcutBindingEditor.h"
#include "app/admin/ui/ShortcutRecorder.h"
#include "app/admin/ui/SystemSettingsPage.h"
#include "app/shell/CatalogPreviewSource.h"
#include "app/shell/MapDrawState.h"
#include "app/shell/ui/FormPassword.h"
#include "app/shell/ui/ToggleSwitch.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QtTest>

namespace {

// Switches on optional features before the page opens, so that the cards and shortcuts depending
// on them are there to be drawn. The tax rate goes straight into its table because it is not a
// setting.
void seedShop(ScreenFixture &fixture)
{
    SettingStore &settings = fixture.session->settings();
    for (const char *key : {"allow_branches", "allow_representatives", "allow_tables", "allow_barcode_scan"})
        settings.set(QLatin1String(key), true);
    settings.set("store_name", "Quvenda Market");
    QueryBuilder::table("tax_rates").insert({{"name", "VAT 15%"}, {"rate", 15}, {"is_active", 1}});
}

// Returns null when the router refuses the route or the page has not appeared within 3 seconds, so
// callers must check the result before using it.
SystemSettingsPage *open(ScreenFixture &fixture, const QVariantMap &query = {})
{
    if (!fixture.session->router().push("system-settings.index", {}, query))
        return nullptr;
    QDeadlineTimer deadline(3000);
    // Polls in 20 ms steps with the event loop running, which lets a page that is built after push
    // returns still be found.
    while (!fixture.page<SystemSettingsPage>() && !deadline.hasExpired())
        QTest::qWait(20);
    // Lets pending layout and paint events run, so the first checks see a settled page.
    QApplication::processEvents();
    return fixture.page<SystemSettingsPage>();
}

// Rejects a blank or nearly blank picture: it needs more than 20 colours. The test on colours
// comes first, so a picture that fails it is not saved.
bool shoot(QWidget *widget, const QString &name)
{
    QApplication::processEvents();
    const QImage picture = Screenshots::grab(widget);
    return Screenshots::colourCount(picture) > 20 && Screenshots::save(picture, name);
}

// Keeps the order in which the toasts arrived, which the checks on the last one and on the exact
// sequence rely on.
QStringList toastSummaries(const QList<ToastMessage> &shown)
{
    QStringList list;
    for (const ToastMessage &message : shown)
        list << message.summary;
    return list;
}

} // namespace

// The system settings page on screen: every section in both languages and on a small
// screen, the read-only view, search, the shortcut editor, the map reload and the preview.
class TestSystemSettingsPage : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // This slot hides the one in the base class, and Qt Test would run only this one, so the base
    // set-up has to be called by hand.
    void init()
    {
        WidgetTestCase::init();
        MapDrawState::reset();
        CatalogPreviewSource::install({});
    }

    // Pairs each language with a wide and a narrow view, which gives four runs.
    void everySectionRenders_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("ar laptop") << "ar" << QSize(1366, 768);
        QTest::newRow("en laptop") << "en" << QSize(1366, 768);
        QTest::newRow("ar small") << "ar" << QSize(412, 860);
        QTest::newRow("en small") << "en" << QSize(412, 860);
    }

    void everySectionRenders()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        CatalogPreviewSource::install([](PageSession &, const CatalogPreviewSource::Request &request) {
            return QStringLiteral("<h2>Quvenda Market</h2><p>%1</p>").arg(request.designId);
        });
        ScreenFixture fixture(locale);
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        seedShop(fixture);
        RouterView &view = fixture.show(size);
        SystemSettingsPage *page = open(fixture);
        QVERIFY(page);
        // The widths used are 1366 and 412, so the narrow rows are the ones expected to lack
        // shortcuts and map.
        const bool small = size.width() < 768;
        QCOMPARE(page->form().sectionsShown().contains("shortcuts"), !small);
        QCOMPARE(page->form().sectionsShown().contains("map"), !small);
        // These two values bring out fields that are otherwise hidden, such as backup retention
        // and the provider's key, so the pictures include them.
        page->form().setValue("auto_backup", true);
        page->form().setValue("map_provider", "google");
        const QString tag = locale + (small ? "-small" : "");
        for (const QString &section : page->form().sectionsShown()) {
            page->openSection(section);
            // The values above were set on the form directly, past the widgets, so the page must
            // be told to bring its controls up to date before the picture is taken.
            page->formChanged();
            QVERIFY2(shoot(&view, "system-settings-" + section + "-" + tag), qPrintable(section));
        }
        // The clock time is never mirrored, whatever the language.
        QCOMPARE(page->findChild<QTimeEdit *>("backupTime")->text(), QString("23:00"));
        // Typing in the box is enough to show the results, with no button to press.
        page->searchBox()->setText("prefix");
        QVERIFY(shoot(&view, "system-settings-search-" + tag));
    }

    // A user with settings.view alone can move around and search, but finds the controls and the
    // save button disabled.
    void viewOnlyRoleSeesDisabledControlsButNavigates()
    {
        ScreenFixture fixture("en");
        registerAdminPages();
        ScreenFixture::addUser("admin", "secret1", true);
        ScreenFixture::addUser("viewer", "secret1", false, ScreenFixture::addRole("Viewer", {"settings.view"}));
        // Written straight to the table, so the store has to be loaded again before it knows that
        // the shop is onboarded.
        QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
        fixture.session->settings().load(true);
        fixture.session->auth().login("viewer", "secret1");
        fixture.show(QSize(1366, 768));
        SystemSettingsPage *page = open(fixture);
        QVERIFY(page);
        QVERIFY(page->isReadOnly());
        QVERIFY(!page->saveButton()->isEnabled());
        QVERIFY(!page->form().sectionsShown().contains("backups"));
        QVERIFY(!page->card("set-allow_shift")->findChild<ToggleSwitch *>()->isEnabled());
        // The button is picked by position, and index 1 is the pos section. Changing the order of
        // the sections breaks this step.
        auto *posButton = page->navigation()->findChildren<QPushButton *>().at(1);
        QVERIFY(posButton->isEnabled());
        posButton->click();
        QCOMPARE(page->currentSection(), QString("pos"));
        QVERIFY(!page->card("set-allow_tables")->findChild<ToggleSwitch *>()->isEnabled());
        // Search results must stay clickable on a read-only page, since they only navigate.
        page->searchBox()->setText("voucher");
        auto *result = page->searchResults()->findChild<QPushButton *>();
        QVERIFY(result && result->isEnabled());
        result->click();
        // Waits for the section instead of comparing at once, because the switch need not be
        // finished when click returns.
        QTRY_COMPARE(page->currentSection(), QString("numbering"));
        QVERIFY(!page->card("set-prefix_voucher")->findChild<QLineEdit *>()->isEnabled());
    }

    void searchOpensTheSectionAndOutlinesTheCard()
    {
        ScreenFixture fixture("en");
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        fixture.show(QSize(1366, 768));
        SystemSettingsPage *page = open(fixture);
        QVERIFY(page);
        // Spaces and capitals are there on purpose: the query is trimmed and matched without
        // regard to case, and it must find exactly one card.
        page->searchBox()->setText("  EXPIRY ");
        QVERIFY(!page->navigation()->isVisible());
        QList<QPushButton *> results = page->searchResults()->findChildren<QPushButton *>();
        QCOMPARE(results.size(), 1);
        // The cardId property on a result button ties it to the card it opens.
        QCOMPARE(results.first()->property("cardId").toString(), QString("set-allow_expiry"));
        results.first()->click();
        QTRY_COMPARE(page->currentSection(), QString("features"));
        // Following a result also ends the search: the box is emptied and the navigation comes
        // back.
        QVERIFY(page->searchBox()->text().isEmpty());
        QVERIFY(page->navigation()->isVisible());
        SettingCard *card = page->card("set-allow_expiry");
        QVERIFY(card->isHighlighted());
        QScrollArea *area = page->sectionArea("features");
        // Measures where the card's centre lies inside the visible area. In a viewport 600 high
        // the middle is 300, so a centre from 261 to 339 passes. A card near the end cannot be
        // centred, so being scrolled fully down is accepted too.
        const int middle = card->mapTo(area->viewport(), QPoint(0, card->height() / 2)).y();
        QVERIFY2(qAbs(middle - area->viewport()->height() / 2) < 40 || area->verticalScrollBar()->value() == area->verticalScrollBar()->maximum(),
                 qPrintable(QString::number(middle)));
        // The outline goes away by itself, here within 4 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!card->isHighlighted(), 4000);
        page->searchBox()->setText("nothing like this");
        QVERIFY(page->searchResults()->findChildren<QPushButton *>().isEmpty());
        // An empty result shows a label in place of buttons, not a blank panel.
        QVERIFY(page->searchResults()->findChild<QLabel *>("settingsEmpty"));
    }

    // At 700 wide the shortcuts section does not exist, so a route asking for it by its tab query
    // must still land on a real section.
    void shortcutsTabOnASmallScreenOpensGeneral()
    {
        ScreenFixture fixture("en");
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        fixture.show(QSize(700, 900));
        SystemSettingsPage *page = open(fixture, {{"tab", "shortcuts"}});
        QVERIFY(page);
        QCOMPARE(page->currentSection(), QString("general"));
        QVERIFY(!page->form().sectionsShown().contains("shortcuts"));
    }

    void recordingADuplicateWarnsAndOutlinesBoth()
    {
        ScreenFixture fixture("en");
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        SettingStore &settings = fixture.session->settings();
        // Makes manage_tables a shown action. Its key is stored before the page opens because the
        // editor takes its bindings from the store at that point.
        settings.set("allow_tables", true);
        settings.set("keyboard_shortcuts", QJsonObject{{"manage_tables", "ctrl+shift+m"}});
        fixture.show(QSize(1366, 768));
        SystemSettingsPage *page = open(fixture, {{"tab", "shortcuts"}});
        QVERIFY(page);
        ShortcutBindingEditor *editor = page->shortcutEditor();
        QVERIFY(editor);
        // The recorder's text can carry left-to-right marks (U+200E), which are removed before
        // comparing.
        QCOMPARE(editor->recorder("manage_tables")->shownText().remove(QChar(0x200E)), QString("Ctrl + Shift + M"));
        QVERIFY(!editor->resetButton("manage_tables")->isVisible());
        QList<ToastMessage> toasts;
        // Connected before the recording so that the warning it raises is caught.
        connect(fixture.toasts.get(), &ToastService::shown, this, [&](const ToastMessage &message) { toasts << message; });
        // Emits the recorder's signal in place of real key presses, so this covers what the editor
        // does with a recorded value and not the recording itself.
        emit editor->recorder("held_sales")->valueChanged("Ctrl+Shift+M");
        QVERIFY(toastSummaries(toasts).contains("Duplicate shortcut"));
        // The warning names the other action, so the user knows which one to change.
        QVERIFY(toasts.last().detail.contains("Manage tables"));
        QVERIFY(editor->card("held_sales")->outline().isValid());
        QVERIFY(editor->card("manage_tables")->outline().isValid());
        QVERIFY(editor->resetButton("held_sales")->isVisible());
        page->save();
        QVERIFY(toastSummaries(toasts).contains("Rejected Proccess"));
        // Index 5 is held_sales in the ordered list. It still reads F7, which shows that the
        // rejected save did not reach the store.
        QCOMPARE(settings.keyboardShortcuts().at(5).second, QString("F7"));
        // Resetting puts the default key back, which ends the clash, hides the reset button and
        // lets the next save succeed.
        editor->resetButton("held_sales")->click();
        QVERIFY(!editor->card("held_sales")->outline().isValid());
        QVERIFY(!editor->resetButton("held_sales")->isVisible());
        page->save();
        QCOMPARE(toastSummaries(toasts).last(), QString("Success Proccess"));
    }

    void changedMapKeyReloadsOnlyAfterAKeyProviderMap()
    {
        ScreenFixture fixture("en");
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        SettingStore &settings = fixture.session->settings();
        settings.set("allow_representatives", true);
        settings.set("map_provider", "google");
        settings.set("google_maps_api_key", "AIza-old");
        // Stands in for a map drawn earlier with the old key. Without it the changed key would not
        // call for a reload.
        MapDrawState::markKeyProviderShown();
        fixture.show(QSize(1366, 768));
        SystemSettingsPage *page = open(fixture, {{"tab", "map"}});
        QVERIFY(page);
        auto *key = page->card("set-google_maps_api_key")->findChild<FormPassword *>();
        QVERIFY(key);
        // The key is masked on screen like a password.
        QCOMPARE(key->lineEdit()->echoMode(), QLineEdit::Password);
        // Set through the widget, so the test also covers the way from the field to the form.
        key->setValue("AIza-new");
        QList<ToastMessage> toasts;
        connect(fixture.toasts.get(), &ToastService::shown, this, [&](const ToastMessage &message) { toasts << message; });
        QSignalSpy reload(&fixture.session->router(), &Router::reloadRequested);
        page->save();
        // The order matters: the success message comes first, then the notice about the map.
        QCOMPARE(toastSummaries(toasts), (QStringList{"Success Proccess", "Map"}));
        // The reload is not requested inside save. It follows from the event loop, exactly once
        // within 3 seconds.
        QCOMPARE(reload.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(reload.count(), 1, 3000);
        QCOMPARE(settings.googleMapsApiKey(), QString("AIza-new"));
    }

    // Changes made close together must lead to one new preview, not one for each click.
    void previewRendersOnceAfterABurst()
    {
        int renders = 0;
        CatalogPreviewSource::Request last;
        // Counts the calls and keeps the latest request. It holds references to local variables,
        // so it must be uninstalled before they go out of scope.
        CatalogPreviewSource::install([&](PageSession &, const CatalogPreviewSource::Request &request) {
            ++renders;
            last = request;
            return QStringLiteral("<p>preview %1</p><img src=\"file:///etc/hostname\">").arg(renders);
        });
        ScreenFixture fixture("en");
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        fixture.show(QSize(1366, 768));
        SystemSettingsPage *page = open(fixture, {{"tab", "catalog"}});
        QVERIFY(page);
        // Opening the catalogue tab draws the preview once by itself, which is the baseline for
        // the counts below.
        QCOMPARE(renders, 1);
        for (const char *option : {"show_logo", "show_date", "show_price", "show_offer"})
            page->findChild<QCheckBox *>(QStringLiteral("catalogOption_") + QLatin1String(option))->click();
        page->findChild<CatalogDesignCard *>("catalogDesign_bold_board")->click();
        // Five clicks have been made and the count is still 1, so rendering waits for the event
        // loop. One delayed render then takes it to 2.
        QCOMPARE(renders, 1);
        QTRY_COMPARE_WITH_TIMEOUT(renders, 2, 2000);
        // Waits a little longer to catch a late extra render, which would push the count to 3.
        QTest::qWait(300);
        QCOMPARE(renders, 2);
        QCOMPARE(last.designId, QString("bold_board"));
        // Nobody clicked show_image, yet the request has it off: the renderer receives the options
        // after the chosen design has been applied, not the raw choices.
        QVERIFY(!last.options.value("show_image").toBool());
        QVERIFY(last.options.value("show_date").toBool());
        QVERIFY(page->preview()->toPlainText().contains("preview 2"));
        QVERIFY(page->preview()->isReadOnly());
        // The preview answers a request for a local file with an invalid value, so the image tag
        // in the rendered markup does not load that file.
        QVERIFY(!page->preview()->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isValid());
        // Nothing reaches the store before Save.
        QVERIFY(fixture.session->settings().catalogOptionsRaw().value("show_logo").toBool());
        // Drops the renderer that refers to this function's local variables. The next init clears
        // it as well.
        CatalogPreviewSource::install({});
    }

    // The preview says when it shows the built-in samples rather than the shop's products.
    void previewSaysWhenItShowsSamples_data()
    {
        QTest::addColumn<bool>("samples");
        QTest::newRow("samples") << true;
        QTest::newRow("own products") << false;
    }
    // The renderer reports whether it used samples, and the card's subtitle must follow that
    // report.
    void previewSaysWhenItShowsSamples()
    {
        QFETCH(bool, samples);
        // The flag is captured by value, so the renderer does not depend on this function's
        // variable. The pointer in the request is optional and is checked before it is written to.
        CatalogPreviewSource::install([samples](PageSession &, const CatalogPreviewSource::Request &request) {
            if (request.usedSamples)
                *request.usedSamples = samples;
            return QStringLiteral("<p>preview</p>");
        });
        ScreenFixture fixture("en");
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        fixture.show(QSize(1366, 768));
        SystemSettingsPage *page = open(fixture, {{"tab", "catalog"}});
        QVERIFY(page);
        // Looked up by object name inside the page, then the subtitle is searched for within that
        // card alone, because other cards may use the same label name.
        auto *card = page->findChild<QWidget *>("set-catalog_preview");
        QVERIFY(card);
        auto *hint = card->findChild<QLabel *>("sectionSubtitle");
        QVERIFY(hint);
        // The expected texts are the English ones, which is why the fixture is created with "en".
        QCOMPARE(hint->text(), samples ? QString("Sample products — add products to preview your own")
                                       : QString("Updates as you change the options, before you save"));
        CatalogPreviewSource::install({});
    }
};

// Creates a full application object, which the widgets in these tests need.
QTEST_MAIN(TestSystemSettingsPage)
#include "tst_SystemSettingsPage.moc"
