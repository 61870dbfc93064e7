/*
 * Covers the look of the program and the drawer that changes it: palettes, style sheets, window
 * icon, connection editor, the reveal circle and the clock's text. The drawer tests first fill the
 * shared LocalStorage, then build a ToolStore on it, and afterwards check the stored values and a
 * counter of reloads. A new language or theme asks for a reload after a delay, whereas colour,
 * layout and mode take effect at once without one.
 */
#include "app/data/DbConfig.h"
#include "app/i18n/Translator.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/theme/DbConfigSection.h"
#include "app/shell/ui/theme/FlipClock.h"
#include "app/shell/ui/theme/ModeReveal.h"
#include "app/shell/theme/StyleSheetBuilder.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "app/shell/ui/theme/ToolsButton.h"
#include "app/shell/ui/theme/ToolsDrawer.h"
#include "app/shell/ui/theme/WindowIcon.h"
#include "app/shell/ui/UiTheme.h"
#include "support/Screenshots.h"
#include "support/TestDataDir.h"
#include "support/WidgetTestCase.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

class TestTheme : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // Qt Test finds init() by name and calls this one, which hides the base class's, so the base
    // version has to be called by hand.
    void init()
    {
        WidgetTestCase::init();
        // The storage is shared by all tests in the program; a language or theme kept from the
        // test before would change the defaults the next one starts with.
        LocalStorage::shared().clear();
    }

    void every_style_sheet_is_complete()
    {
        for (const QString &theme : ToolStore::THEMES()) {
            for (const QString &color : ToolStore::COLOR_NAMES()) {
                for (bool dark : {false, true}) {
                    const ThemePalette palette = ThemePalette::make(theme, color, dark);
                    const QString sheet = StyleSheetBuilder::build(palette, "Cairo");
                    // No '@' may be left in the finished sheet, whatever theme, colour and mode it
                    // was built for.
                    QVERIFY(!sheet.contains(QLatin1Char('@')));
                    QVERIFY(sheet.contains(palette.primary().name()));
                    QVERIFY(sheet.contains("font-family: \"Cairo\""));
                    QCOMPARE(palette.accent.size(), 11);
                }
            }
        }
    }

    void primary_colours_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("hex");
        QTest::newRow("blue") << "blue" << "#3b82f6";
        QTest::newRow("indigo") << "indigo" << "#6366f1";
        QTest::newRow("emerald") << "emerald" << "#10b981";
        QTest::newRow("fuchsia") << "fuchsia" << "#d946ef";
        QTest::newRow("purple") << "purple" << "#a855f7";
        QTest::newRow("yellow") << "yellow" << "#eab308";
        // A name outside the list gives the blue palette instead of an error or an empty colour.
        QTest::newRow("unknown is blue") << "red" << "#3b82f6";
    }
    void primary_colours()
    {
        QFETCH(QString, color);
        QFETCH(QString, hex);
        QCOMPARE(ThemePalette::make("aura", color, false).primary().name(), hex);
        // An unknown theme falls back to aura, so the result can be compared with the aura palette
        // above. One apply() must reach three places: current(), UiTheme and the application's
        // style sheet.
        ThemeManager::apply("nonsense", color, "light");
        QCOMPARE(ThemeManager::current().theme, QStringLiteral("aura"));
        QCOMPARE(UiTheme::colors().primary.name(), hex);
        QVERIFY(qApp->styleSheet().contains(hex));
    }

    void window_icon_in_the_accent_colour()
    {
        for (const QString &color : ToolStore::COLOR_NAMES()) {
            const QImage icon = WindowIcon::render(color);
            QCOMPARE(icon.size(), QSize(64, 64));
            // 64 x 64 pixels at 4 bytes each.
            QCOMPARE(int(icon.sizeInBytes()), 16384);
        }
        QCOMPARE(WindowIcon::render("red"), WindowIcon::render("blue"));
        // Without this the comparison above would also pass if the colour were ignored altogether.
        QVERIFY(WindowIcon::render("indigo") != WindowIcon::render("blue"));
        QWidget window;
        QVERIFY(WindowIcon::apply(&window, "emerald"));
        QVERIFY(!window.windowIcon().isNull());
    }

    void language_and_theme_reload_only_when_changed()
    {
        TestDataDir dir;
        // Stored before the ToolStore is made, so Arabic is the current language when the drawer
        // opens.
        LocalStorage::shared().setItem("locale", "ar");
        ToolStore tool(LocalStorage::shared());
        QWidget window;
        window.resize(900, 600);
        int reloads = 0;
        ToolsDrawer drawer(&window, tool, [&] { ++reloads; });
        // In a right-to-left layout the drawer comes from the left edge.
        QCOMPARE(ToolsDrawer::edgeFor(tool.isRtl()), Drawer::Edge::Left);
        drawer.chooseLocale("ar");
        // A reload would come only after the delay, so a check straight after the choice would
        // prove nothing.
        QTest::qWait(ToolsDrawer::ReloadDelayMs + 50);
        QCOMPARE(reloads, 0);
        drawer.chooseLocale("en");
        QCOMPARE(tool.locale(), QStringLiteral("ar"));   // stored 100 ms later
        // Polls until the delayed reload has run; the new language must be in the storage by then.
        QTRY_COMPARE(reloads, 1);
        QCOMPARE(LocalStorage::shared().getItem("locale"), QStringLiteral("en"));

        ToolsDrawer again(&window, tool, [&] { ++reloads; });
        // No theme was stored, so this is the default and choosing it changes nothing. The counter
        // is shared with the first drawer and therefore stays at 1.
        again.chooseTheme("aura");
        QTest::qWait(ToolsDrawer::ReloadDelayMs + 50);
        QCOMPARE(reloads, 1);
        again.chooseTheme("lara");
        QTRY_COMPARE(reloads, 2);
        QCOMPARE(LocalStorage::shared().getItem("theme"), QStringLiteral("lara"));
    }

    // The server build's connection editor: the password never shows and survives a save,
    // and text that is not JSON is reported without touching the file.
    void server_connection_editor()
    {
        TestDataDir dir;
        LocalStorage::shared().setItem("locale", "en");
        DbConfig::writeText(QStringLiteral("{\"host\": \"db.local\", \"password\": \"s3cret\"}"));
        ToolStore tool(LocalStorage::shared());
        QWidget window;
        window.resize(900, 700);
        ToolsDrawer drawer(&window, tool, [] {});
        // The drawer offers the editor in the server build alone. The editor is created directly
        // below, so its behaviour is tested in either build.
        QCOMPARE(bool(drawer.findChild<DbConfigSection *>()), isMysql());

        std::unique_ptr<DbConfigSection> editor(DbConfigSection::create());
        QVERIFY(editor);
        editor->resize(320, 300);
        QVERIFY(!editor->textEdit()->toPlainText().contains("s3cret"));
        // The placeholder stands where the password would be, so the user can see that one is set.
        QVERIFY(editor->textEdit()->toPlainText().contains(DbConfig::PasswordPlaceholder));
        Screenshots::save(Screenshots::grab(editor.get()), "tools_db_config_section");

        // The whole text is kept for comparison: after a failed save the file must be the same to
        // the letter, and the button stays enabled for another try.
        const QString before = DbConfig::readText();
        editor->textEdit()->setPlainText("{bad");
        editor->saveButton()->click();
        QVERIFY(editor->messageText().startsWith(t("Invalid JSON") + QStringLiteral(": ")));
        QVERIFY(editor->saveButton()->isEnabled());
        QCOMPARE(DbConfig::readText(), before);

        // This is what a user would do: edit the host in the masked text and leave the placeholder
        // alone. Saving must put the stored password back in its place; written as it stands, the
        // placeholder would replace the real password.
        editor->textEdit()->setPlainText(DbConfig::maskedText().replace("db.local", "db.shop"));
        editor->saveButton()->click();
        QVERIFY(editor->messageText().isEmpty());
        QCOMPARE(DbConfig::read().value("host").toString(), QStringLiteral("db.shop"));
        QCOMPARE(DbConfig::read().value("password").toString(), QStringLiteral("s3cret"));
        // Saving must not bring the real password into the editor either.
        QVERIFY(!editor->textEdit()->toPlainText().contains("s3cret"));
    }

    void colour_layout_and_mode_apply_at_once()
    {
        TestDataDir dir;
        LocalStorage::shared().setItem("locale", "en");
        ToolStore tool(LocalStorage::shared());
        QWidget window;
        window.resize(900, 600);
        window.show();
        int reloads = 0;
        ToolsButton button(&window, tool, [&] { ++reloads; });
        // right() is the last pixel inside the button, so 900 - 23 = 877 leaves the 22 pixels from
        // 878 to 899 free.
        QCOMPARE(button.geometry().right(), window.width() - 23);   // English: the bottom right corner
        ToolsDrawer *drawer = button.openDrawer();
        // Set before the mode is chosen below, because the reveal would otherwise start with that
        // choice.
        drawer->setReducedMotion(true);
        drawer->chooseColor("fuchsia");
        QCOMPARE(LocalStorage::shared().getItem("colorName"), QStringLiteral("fuchsia"));
        QCOMPARE(ThemeManager::current().colorName, QStringLiteral("fuchsia"));
        QVERIFY(drawer->findChild<QPushButton *>("color_fuchsia")->isChecked());
        drawer->choosePanelLayout("vertical");
        QCOMPARE(tool.panelMenuLayout(), QStringLiteral("vertical"));
        drawer->chooseMode("dark");
        QVERIFY(ThemeManager::current().dark);
        QVERIFY(window.findChildren<ModeReveal *>().isEmpty());   // reduced motion: no reveal
        // Gives a delayed reload the time to show up before the counter is checked.
        QTest::qWait(150);
        QCOMPARE(reloads, 0);
        // The applied theme belongs to the whole application and not to this window, so dark
        // fuchsia would outlast the test.
        ThemeManager::apply("aura", "blue", "light");
    }

    void button_sits_on_the_end_side_in_arabic()
    {
        TestDataDir dir;
        LocalStorage::shared().setItem("locale", "ar");
        ToolStore tool(LocalStorage::shared());
        QWidget window;
        window.resize(900, 600);
        ToolsButton button(&window, tool, {});
        // Mirrored for Arabic: the same 22 pixels, now from the left edge.
        QCOMPARE(button.x(), 22);
        button.setBottomInset(64);
        // The inset lifts the button above something 64 pixels high. The last -1 is there because
        // bottom() is the last pixel inside, here 513.
        QCOMPARE(button.geometry().bottom(), 600 - 22 - 64 - 1);
    }

    void reveal_reaches_the_farthest_corner()
    {
        // The corners of a 301 x 401 window are 300 and 400 pixels away.
        QCOMPARE(ModeReveal::radiusFor(QRect(0, 0, 301, 401), QPoint(0, 0)), 500);
        // The corners are measured to the last pixel, (300, 400) and not (301, 401). From either
        // end the opposite corner is the farthest, and 300² + 400² = 500².
        QCOMPARE(ModeReveal::radiusFor(QRect(0, 0, 301, 401), QPoint(300, 400)), 500);
        // From the centre all corners are equally far: 150² + 200² = 250².
        QCOMPARE(ModeReveal::radiusFor(QRect(0, 0, 301, 401), QPoint(150, 200)), 250);
    }

    void clock_format_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // Hour 0 is written as 12 AM, while hour 12 stays 12 and turns to PM; from 13 on 12 is
        // taken off, so 21 becomes 09. Every part has two digits.
        QTest::newRow("midnight") << QTime(0, 5, 9) << "en" << "12 : 05 : 09  AM";
        QTest::newRow("noon") << QTime(12, 0, 0) << "en" << "12 : 00 : 00  PM";
        QTest::newRow("evening") << QTime(21, 40, 1) << "en" << "09 : 40 : 01  PM";
        // Arabic changes the morning and afternoon mark alone; digits, order and spacing stay as
        // in English.
        QTest::newRow("Arabic, morning") << QTime(9, 5, 0) << "ar" << QString::fromUtf8("09 : 05 : 00  ص");
        QTest::newRow("Arabic, noon") << QTime(12, 0, 0) << "ar" << QString::fromUtf8("12 : 00 : 00  م");
    }
    void clock_format()
    {
        QFETCH(QTime, time);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(FlipClock::format(time, locale), text);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_Theme.moc"
