/*
 * Draws the main pieces of the interface in Arabic and English, light and dark, and saves a
 * picture of each. screens() runs once for each language and mode: it sets up data, language and
 * theme first, then builds the widgets block by block, so that one group is gone before the next
 * appears. The list store outlives its page because the form dialog at the end works on it too.
 * The checks prove that something was drawn, not that it looks right.
 */
#include "ItemsTable.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/boot/LoaderOverlay.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "app/shell/ui/theme/ToolsButton.h"
#include "app/shell/ui/theme/ToolsDrawer.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/ToastWindow.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/FormDate.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormSwitch.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/ListPage.h"
#include "app/shell/ListStore.h"
#include "app/shell/ui/NoteButton.h"
#include "support/Screenshots.h"
#include "support/TestDataDir.h"
#include "support/WidgetTestCase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Fails on an empty or one-colour picture.
void checkAndSave(const QImage &image, const QString &name)
{
    // A failing QVERIFY returns from this helper alone. The test is marked as failed, but the
    // caller goes on and the later pictures are still made.
    QVERIFY2(!image.isNull() && image.width() > 100 && image.height() > 40, qPrintable(name));
    // A widget that painted nothing but its background has very few colours, while text and
    // borders bring in many more through their smoothed edges.
    QVERIFY2(Screenshots::colourCount(image, 7) > 8, qPrintable(name + " looks empty"));
    QVERIFY(Screenshots::save(image, name));
}

// Texts and layout direction are set apart, and both hold for the whole program. Call this before
// building widgets: the t() texts passed to them are looked up at that moment and do not change
// afterwards.
void useLanguage(const QString &locale)
{
    Translator::instance().setLocale(locale);
    QGuiApplication::setLayoutDirection(locale == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
}

} // namespace

class TestScreenRendering : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // Screen tests measure against a shop's laptop screen, not Qt's default offscreen square,
    // which caps a dialog's height at 796 px and hides what a 768-line screen cuts off.
    void runsOnALaptopScreen()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(screen->geometry().size(), QSize(1366, 768));
        // At this ratio a grabbed picture has one pixel for each pixel of the widget, so sizes can
        // be compared directly.
        QCOMPARE(screen->devicePixelRatio(), 1.0);
    }

    void screens_data()
    {
        // Each row uses another accent colour as well, so four colours are covered without a row
        // for every combination.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("color");
        QTest::newRow("ar-light") << "ar" << "light" << "blue";
        QTest::newRow("ar-dark") << "ar" << "dark" << "emerald";
        QTest::newRow("en-light") << "en" << "light" << "indigo";
        QTest::newRow("en-dark") << "en" << "dark" << "purple";
    }

    void screens()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        QFETCH(QString, color);
        // The tag, such as "ar-dark", ends each picture's name; without it the four rows would
        // overwrite one another's files.
        const QString tag = locale + QLatin1Char('-') + mode;
        // The directory comes before createItems(), which needs a database to fill, and stays
        // until the end because the list and the form read from it.
        TestDataDir dir;
        createItems(14);
        useLanguage(locale);
        // Applied before any widget exists, so all of them are built with this row's colours.
        ThemeManager::apply("aura", color, mode);

        // The loader, loading and failed.
        {
            QWidget window;
            window.resize(960, 640);
            LoaderPrefs prefs;
            prefs.locale = locale;
            prefs.dark = mode == "dark";
            // Read after apply(), when current() holds this row's palette. The loader gets its
            // language, darkness and colour through these preferences.
            prefs.primary = ThemeManager::current().accent.value(500);
            auto *loader = new LoaderOverlay(prefs, &window);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            loader->setBootStatus("db");
            // Waiting runs the event loop, which lets the status text and the animation get drawn
            // before the grab.
            QTest::qWait(120);
            checkAndSave(window.grab().toImage(), "loader-" + tag);
            {
                auto *happy = new LoaderOverlay(prefs, &window);
                happy->show();
                happy->finish(true);
                QTest::qWait(400);
                checkAndSave(window.grab().toImage(), "loader-celebrating-" + tag);
                // This second loader lies over the first in the same window, so it has to go
                // before the failed state is grabbed below.
                delete happy;
            }
            // The text must match exactly, prefix included, and be announced before showError()
            // logs it. If the warning did not come, the test would fail.
            QTest::ignoreMessage(QtWarningMsg, "Boot failed: no such table: migrations (while running 004_sales.sql)");
            loader->showError("no such table: migrations (while running 004_sales.sql)");
            QTest::qWait(60);
            checkAndSave(window.grab().toImage(), "loader-failed-" + tag);
        }

        // A list page.
        ListStore::Options options;
        options.table = "items";
        options.searchColumns = {"name", "sku"};
        options.hasCodeSearch = true;
        // Owned here, since the dialog below still uses it after the page has gone.
        QObject owner;
        // The owner is declared before the page and the dialog, so it is destroyed after both.
        // Giving the store to the page's block would leave the dialog with a dangling pointer.
        auto *store = new ListStore(options, &owner);
        {
            ListPage page(t("Products"), store);
            page.resize(1180, 760);
            page.table()->addNameColumn(t("Name"));
            page.table()->addColumn(t("SKU"), "sku");
            page.table()->addColumn(t("Created At"), "created_at");
            page.table()->addActiveColumn();
            page.addStandardActions({});
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QTest::qWait(50);
            checkAndSave(page.grab().toImage(), "list-" + tag);
        }

        // The tools drawer over a page.
        {
            // The storage is shared by the whole program, so leftovers are cleared first. The
            // values then match the theme applied above, and the drawer shows the same choices as
            // the page behind it.
            LocalStorage::shared().clear();
            LocalStorage::shared().setItem("locale", locale);
            LocalStorage::shared().setItem("mode", mode);
            LocalStorage::shared().setItem("colorName", color);
            ToolStore tool(LocalStorage::shared());
            QWidget page;
            page.setObjectName("page");
            // A plain QWidget needs this attribute to paint the background a style sheet gives it.
            page.setAttribute(Qt::WA_StyledBackground);
            page.resize(1000, 680);
            auto *button = new ToolsButton(&page, tool, {});
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            checkAndSave(page.grab().toImage(), "tools-button-" + tag);
            button->openDrawer();
            // Gives the drawer time to come in, so that the picture does not catch it halfway.
            QTest::qWait(350);
            checkAndSave(page.grab().toImage(), "tools-drawer-" + tag);
        }

        // Toasts and the delete question.
        {
            ToastService toasts;
            ToastWindow *ok = toasts.success(t("Success Proccess"), t("New record created successfully"), 0);
            ToastWindow *bad = toasts.error(t("Rejected Proccess"), QStringLiteral("UNIQUE constraint failed: items.sku"), 0);
            QVERIFY(QTest::qWaitForWindowExposed(bad));
            checkAndSave(ok->grab().toImage(), "toast-success-" + tag);
            checkAndSave(bad->grab().toImage(), "toast-error-" + tag);
            QWidget parent;
            // The call returns the open dialog instead of waiting for an answer, so it can be
            // grabbed here and then rejected, which leaves the item alone.
            ConfirmDialog *question = ConfirmDialog::askDelete(&parent, "Item 4", [] {});
            QVERIFY(QTest::qWaitForWindowExposed(question));
            checkAndSave(question->grab().toImage(), "confirm-" + tag);
            question->reject();
        }

        // A form dialog with the common fields.
        {
            QWidget parent;
            parent.resize(900, 700);
            store->paginate();
            DialogForm dialog(store, std::nullopt, &parent);
            dialog.addField(new FormInput("name"))->setRequired(true);
            auto *sku = dialog.addField(new FormInput("sku"));
            sku->setLabel(t("SKU"));
            sku->setScan(true);
            dialog.addField(new FormNumber("price"));
            auto *unit = dialog.addField(new FormSelect("unit_id"));
            // Each option starts with its value and its label; the default unit_id of 1 set below
            // therefore selects "Piece".
            unit->setOptions({{1, t("Piece"), {}, {}}, {2, t("Box"), {}, {}}});
            dialog.addField(new FormDate("expiry_date"));
            dialog.addField(new FormSwitch("is_active"));
            dialog.addField(new FormTextarea("description", 200), 2);
            // The name is left out on purpose of the check below: it is required, so submit()
            // finds it empty and the error state gets into the picture.
            dialog.setDefaults({{"is_active", 1}, {"unit_id", 1}});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.submit();   // the required name shows its error
            QTest::qWait(50);
            checkAndSave(dialog.grab().toImage(), "form-" + tag);
        }
    }
};

QTEST_MAIN(TestScreenRendering)
#include "tst_ScreenRendering.moc"
