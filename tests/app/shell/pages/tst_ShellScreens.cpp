/*
 * Walks a session through several pages per test and checks them in two ways: by the number of
 * colours in a grabbed picture, and by sizes and positions measured on the live widgets. Accounts,
 * sign-in and the onboarded setting are put in place between the grabs, because the router's
 * guards decide from them which page opens. A setting written straight to the table is followed by
 * a reload of the session's settings before the next navigation depends on it. Picture names carry
 * the data row's tag, so rows do not overwrite each other's files.
 */
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"

#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/MenuBar.h"
#include "app/shell/ui/layout/MenuButton.h"
#include "app/shell/ui/layout/SidePanelMenu.h"
#include "app/shell/ui/layout/TopBar.h"
#include "app/shell/ui/layout/UserMenuButton.h"
#include "app/shell/ui/pages/Login.h"
#include "app/shell/ui/pages/Register.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormPassword.h"
#include "support/WidgetTestCase.h"

#include <QDir>
#include <QImage>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

// Renders the sign-in page and the dashboard frame offscreen in both languages and modes,
// writes the pictures (to QUVENDA_SCREENSHOT_DIR when set) and fails on a crash or a blank
// picture.
class ShellScreensTest : public WidgetTestCase
{
    Q_OBJECT

private:
    // At least a few hundred distinct colours: a real screen, not an empty fill.
    static void verifyPicture(const QImage &image, const QString &name)
    {
        // A failing check here returns from this helper only: the failure is recorded, but the
        // calling test goes on to its next step. The colour limit is strict, so 200 colours fail
        // and 201 pass.
        QVERIFY2(!image.isNull(), qPrintable(name));
        const int colours = Screenshots::colourCount(image);
        QVERIFY2(colours > 200, qPrintable(QStringLiteral("%1: %2 colours").arg(name).arg(colours)));
        QVERIFY(Screenshots::save(image, name));
    }

private slots:
    // Mode and layout change together: light always comes with the horizontal menu and dark with
    // the vertical one. The four rows therefore cover each pair in both languages, not all eight
    // combinations.
    void render_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("layout");
        QTest::newRow("ar-light") << "ar" << "light" << "horizontal";
        QTest::newRow("en-light") << "en" << "light" << "horizontal";
        QTest::newRow("ar-dark-vertical") << "ar" << "dark" << "vertical";
        QTest::newRow("en-dark-vertical") << "en" << "dark" << "vertical";
    }

    void render()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        QFETCH(QString, layout);
        ScreenFixture fixture(locale, mode);
        // Set before sign-in, so the dashboard frame is first built with the layout this row asks
        // for.
        fixture.session->tool().setPanelMenuLayout(layout);
        ScreenFixture::addUser("admin", "secret1", true, {}, QStringLiteral("Sara Ahmed"));
        // Matching on the key updates an existing row instead of adding a second one. The write
        // bypasses the session's settings, so without the reload they would still hold the earlier
        // state and the guard could send the user to the welcome page.
        QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
        fixture.session->settings().load(true);
        RouterView &view = fixture.show();
        auto *login = fixture.page<Login>();
        QVERIFY(login);
        // Keeps the event loop running for 50 ms, so short timers and repaints get their turn;
        // processEvents handles only what is already pending.
        QTest::qWait(50);
        verifyPicture(view.grab().toImage(), QStringLiteral("login-%1").arg(QTest::currentDataTag()));
        // The keyboard focus shows in the accent colour.
        login->submitButton()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        verifyPicture(view.grab().toImage(), QStringLiteral("login-focus-%1").arg(QTest::currentDataTag()));

        fixture.session->auth().login("admin", "secret1");
        fixture.session->router().push(QStringLiteral("products.index"));
        QApplication::processEvents();
        QVERIFY(fixture.page<DashboardLayout>());
        QTest::qWait(50);
        // A null menu bar skips these checks, so a layout without one still passes.
        if (MenuBar *bar = fixture.page<DashboardLayout>()->topBar()->menuBar()) {
            // The menu bar shares the top bar with a stretch: its entries must still show.
            QVERIFY(!bar->roots().isEmpty());
            QVERIFY(bar->roots().first()->isVisible());
            // A widget squeezed to nothing by its layout still counts as visible, so the width is
            // checked as well.
            QVERIFY(bar->roots().first()->width() > 0);
        }
        verifyPicture(view.grab().toImage(), QStringLiteral("dashboard-%1").arg(QTest::currentDataTag()));

        UserMenuButton *user = fixture.page<DashboardLayout>()->topBar()->userButton();
        user->openMenu();
        QApplication::processEvents();
        QVERIFY(user->menu() && user->menu()->isVisible());
        // The menu is a separate window that a grab of the view would not contain, so it is
        // grabbed by itself and checked by its width instead of its colours.
        const QImage menu = user->menu()->grab().toImage();
        QVERIFY(!menu.isNull() && menu.width() >= 250);
        Screenshots::save(menu, QStringLiteral("user-menu-%1").arg(QTest::currentDataTag()));
        user->menu()->close();
    }

    void renderAccountScreens_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::newRow("ar") << "ar" << "light";
        QTest::newRow("en-dark") << "en" << "dark";
    }

    void renderAccountScreens()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ScreenFixture fixture(locale, mode);
        RouterView &view = fixture.show();
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("register"));
        verifyPicture(view.grab().toImage(), QStringLiteral("register-%1").arg(tag));
        auto *registration = fixture.page<Register>();
        // Fields are filled and submitted through the page's own methods, not by typing and
        // clicking, because this test is about the pictures. The next grab shows the recovery code
        // without any navigation in between.
        registration->nameField()->setValue(QStringLiteral("Sara Ahmed"));
        registration->usernameField()->setValue(QStringLiteral("admin"));
        registration->passwordField()->setValue(QStringLiteral("secret1"));
        registration->confirmationField()->setValue(QStringLiteral("secret1"));
        registration->submit();
        QApplication::processEvents();
        verifyPicture(view.grab().toImage(), QStringLiteral("recovery-code-%1").arg(tag));

        fixture.session->router().push(QStringLiteral("login"));
        fixture.session->router().push(QStringLiteral("forgot-password"));
        QApplication::processEvents();
        verifyPicture(view.grab().toImage(), QStringLiteral("forgot-%1").arg(tag));

        fixture.session->auth().login("admin", "secret1");
        // Asking for "home" ends on "welcome" because the shop is not onboarded yet. This picture
        // has to be taken before the setting is written below, after which the guard no longer
        // holds the user there.
        fixture.session->router().push(QStringLiteral("home"));
        QApplication::processEvents();
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("welcome"));
        QTest::qWait(50);
        verifyPicture(view.grab().toImage(), QStringLiteral("welcome-%1").arg(tag));

        QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
        fixture.session->settings().load(true);
        fixture.session->router().push(QStringLiteral("profile"));
        QApplication::processEvents();
        verifyPicture(view.grab().toImage(), QStringLiteral("profile-%1").arg(tag));

        // Resized before the push so that the tile page is built for the narrow width.
        view.resize(420, 820);
        fixture.session->router().push(QStringLiteral("menu.index"));
        QApplication::processEvents();
        verifyPicture(view.grab().toImage(), QStringLiteral("tiles-%1").arg(tag));
    }

    // A very long name neither widens the profile page nor the user menu: it is elided and
    // whole in the tooltip.
    void longNameKeepsTheLayout_data() { renderAccountScreens_data(); }

    void longNameKeepsTheLayout()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ScreenFixture fixture(locale, mode);
        QString name;
        // Each piece is 12 characters long, so the loop stops after 23 pieces at 276. Cutting to
        // 275 then drops just the trailing space, and the name ends in a letter.
        while (name.size() < 275)
            name += QStringLiteral("Abdulrahman ");
        name.truncate(275);
        fixture.signInOnboardedAdmin(name);
        RouterView &view = fixture.show(QSize(1280, 800));
        fixture.session->router().push(QStringLiteral("profile"));
        QApplication::processEvents();
        DashboardLayout *frame = fixture.page<DashboardLayout>();
        QVERIFY(frame);
        QVERIFY2(frame->width() <= 1280, qPrintable(QString::number(frame->width())));
        // A scroll area can hold content wider than itself while the frame keeps its size, so the
        // inner widget is measured separately.
        QVERIFY(fixture.page<DashboardLayout>()->scrollArea()->widget()->width() <= 1280);
        verifyPicture(view.grab().toImage(), QStringLiteral("profile-long-name-%1").arg(tag));

        UserMenuButton *user = fixture.page<DashboardLayout>()->topBar()->userButton();
        user->openMenu();
        QApplication::processEvents();
        QVERIFY(user->menu()->width() <= 520);
        Screenshots::save(user->menu()->grab().toImage(), QStringLiteral("user-menu-long-name-%1").arg(tag));
        user->menu()->close();
    }

    // The small-screen side menu: the frame's look, one close button, every entry reachable.
    void narrowDrawer_data() { renderAccountScreens_data(); }

    void narrowDrawer()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ScreenFixture fixture(locale, mode);
        fixture.session->tool().setPanelMenuLayout(QStringLiteral("vertical"));
        fixture.signInOnboardedAdmin();
        RouterView &view = fixture.show(QSize(600, 700));
        fixture.session->router().push(QStringLiteral("profile"));
        QApplication::processEvents();
        DashboardLayout *frame = fixture.page<DashboardLayout>();
        QVERIFY(frame && frame->drawer());
        frame->toggleDrawer();
        // Gives the opening drawer time to settle, since the checks below measure its final
        // position and size.
        QTest::qWait(300);
        // Two searches feed one count: by the translated accessible name and by the object name. A
        // button that matched both would count twice, so the expected total of 1 needs a single
        // visible button found by only one of them.
        int closeButtons = 0;
        for (QToolButton *button : frame->drawer()->findChildren<QToolButton *>())
            if (button->isVisible() && button->accessibleName() == t(QStringLiteral("Close")))
                ++closeButtons;
        for (QToolButton *button : frame->drawer()->findChildren<QToolButton *>(QStringLiteral("drawerClose")))
            closeButtons += button->isVisible() ? 1 : 0;
        QCOMPARE(closeButtons, 1);
        auto *menu = frame->drawer()->findChild<SidePanelMenu *>();
        QVERIFY(menu);
        QCOMPARE(menu->height(), frame->drawer()->panel()->height());
        // The whole panel is inside the window, and the menu fills it.
        QVERIFY(view.rect().contains(frame->drawer()->panel()->geometry()));
        QCOMPARE(menu->width(), frame->drawer()->panel()->width());
        QCOMPARE(frame->drawer()->panel()->width(), SidePanelMenu::ExpandedWidth);
        // The last group opened: its last entry scrolls into view.
        QWidget *last = menu->entryButtons().last();
        // The part of the key before the first dash names the group: "sales-returns" would give
        // "sales", and a key without a dash is used whole. The group has to be open and laid out
        // before scrolling, since an entry in a closed group has no place to scroll to.
        menu->openGroupByKey(last->property("menuKey").toString().section(QLatin1Char('-'), 0, 0));
        QApplication::processEvents();
        auto *scroll = menu->findChild<QScrollArea *>();
        scroll->ensureWidgetVisible(last);
        QApplication::processEvents();
        // Mapped into the viewport's coordinates so that it can be compared with the viewport's
        // own rectangle. contains() needs the whole entry inside, so one cut off at the edge
        // fails.
        const QRect shown(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
        QVERIFY(scroll->viewport()->rect().contains(shown));
        verifyPicture(view.window()->grab().toImage(), QStringLiteral("narrow-drawer-%1").arg(tag));
    }
};

QTEST_MAIN(ShellScreensTest)
#include "tst_ShellScreens.moc"
