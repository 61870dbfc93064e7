/*
 * Puts the dashboard frame on screen and checks how its parts follow the layout setting, the
 * window width, permissions, settings and branches. A test prepares the session first, then shows
 * the view, pushes a route and lets pending events run before it asks for the frame. The frame
 * belongs to the page now shown, so it is looked up again after anything that may replace it.
 * Changes made straight in the database reach the screen only after the session's store has loaded
 * them again.
 */
#include "support/ScreenFixture.h"

#include "app/shell/BranchStore.h"
#include "app/shell/SessionStorage.h"
#include "app/shell/ui/layout/BottomBar.h"
#include "app/shell/ui/layout/BranchIndicator.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/MenuBar.h"
#include "app/shell/ui/layout/MenuButton.h"
#include "app/shell/ui/layout/SidePanelMenu.h"
#include "app/shell/ui/layout/TileMenuPage.h"
#include "app/shell/ui/layout/TopBar.h"
#include "app/shell/ui/layout/UserMenuButton.h"
#include "app/shell/ui/ElidedLabel.h"
#include "app/shell/ui/ToastService.h"
#include "support/WidgetTestCase.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Reads the labels from the live menus, so it has to be called again after a change. A root that
// is missing or has no menu gives an empty list, which means a check for absence needs an earlier
// check that the entry was there.
QStringList childLabels(const MenuBar *bar, const QString &rootLabel)
{
    QStringList labels;
    for (QToolButton *root : bar->roots())
        if (root->text() == rootLabel && root->menu())
            for (QAction *action : root->menu()->actions())
                labels.append(action->text());
    return labels;
}

// Returns the frame of the page now on screen, or null when there is none. The pointer should not
// be kept across a reload.
DashboardLayout *frameOf(ScreenFixture &fixture)
{
    return fixture.page<DashboardLayout>();
}

} // namespace

class DashboardLayoutTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void arrangements_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("arrangement");
        // The arrangement comes from two values: the stored layout picks the family, the width
        // picks its wide or narrow form. Widths 1280 and 600 lie on either side of 768, the
        // small-screen limit the toasts are checked against below. The enum travels as an int and
        // is cast back in the test.
        QTest::newRow("menu bar") << "horizontal" << 1280 << int(DashboardLayout::Arrangement::MenuBar);
        QTest::newRow("bottom bar") << "horizontal" << 600 << int(DashboardLayout::Arrangement::BottomBar);
        QTest::newRow("side panel") << "vertical" << 1280 << int(DashboardLayout::Arrangement::SidePanel);
        QTest::newRow("drawer") << "vertical" << 600 << int(DashboardLayout::Arrangement::Drawer);
    }

    void arrangements()
    {
        QFETCH(QString, layout);
        QFETCH(int, width);
        QFETCH(int, arrangement);
        ScreenFixture fixture(QStringLiteral("en"));
        // The layout is set before the frame is first built, so the test sees the arrangement the
        // frame starts with, not a switch between two.
        fixture.session->tool().setPanelMenuLayout(layout);
        fixture.signInOnboardedAdmin();
        fixture.show(QSize(width, 800));
        fixture.session->router().push(QStringLiteral("customers.index"));
        QApplication::processEvents();
        DashboardLayout *frame = frameOf(fixture);
        QVERIFY(frame);
        QCOMPARE(int(frame->arrangement()), arrangement);
        // Toasts: at the bottom only under the wide menu bar; full width on small screens.
        const bool menuBar = DashboardLayout::Arrangement(arrangement) == DashboardLayout::Arrangement::MenuBar;
        QCOMPARE(ToastService::current().edge(), menuBar ? ToastService::Edge::Bottom : ToastService::Edge::Top);
        QCOMPARE(ToastService::current().smallScreen(), width < 768);
        switch (DashboardLayout::Arrangement(arrangement)) {
        case DashboardLayout::Arrangement::MenuBar:
            QVERIFY(frame->topBar() && frame->topBar()->menuBar());
            // The parts of the other arrangements must be absent, not merely hidden, so code that
            // uses them has to expect null.
            QVERIFY(!frame->bottomBar() && !frame->sidePanel());
            break;
        case DashboardLayout::Arrangement::BottomBar:
            QVERIFY(!frame->topBar());
            QVERIFY(frame->bottomBar());
            QCOMPARE(frame->bottomBar()->entries().size(), 4);
            break;
        case DashboardLayout::Arrangement::SidePanel:
            QVERIFY(frame->sidePanel() && frame->topBar() && frame->topBar()->startToggle());
            // The group of the active entry is the one open.
            QCOMPARE(frame->sidePanel()->openGroup(), QStringLiteral("2"));
            break;
        case DashboardLayout::Arrangement::Drawer:
            // The drawer exists from the start but stays closed until the toggle in the top bar is
            // clicked.
            QVERIFY(frame->drawer() && frame->topBar()->startToggle());
            QVERIFY(!frame->drawer()->isOpen());
            frame->topBar()->startToggle()->click();
            QVERIFY(frame->drawer()->isOpen());
            break;
        }
    }

    // Toasts stand on the reading-start side, clear of the top bar's end where the POS
    // button and the avatar are.
    void toastPlacement_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<int>("edge");
        QTest::addColumn<bool>("small");
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("second");
        // The area is 1280 by 800 and each toast 360 by 80. The first keeps 20 from the edges; the
        // second starts 10 below it, at 20 + 80 + 10 = 110.
        const QRect top0(20, 20, 360, 80), top1(20, 110, 360, 80);
        QTest::newRow("ltr top") << false << int(ToastService::Edge::Top) << false << top0 << top1;
        // Right-to-left mirrors only the horizontal place: 1280 - 360 - 20 = 900.
        QTest::newRow("rtl top") << true << int(ToastService::Edge::Top) << false << QRect(900, 20, 360, 80)
                                 << QRect(900, 110, 360, 80);
        // At the bottom the stack grows upwards: the first stands at 800 - 80 - 20 = 700, the
        // second at 700 - 80 - 10 = 610.
        QTest::newRow("rtl bottom") << true << int(ToastService::Edge::Bottom) << false << QRect(900, 700, 360, 80)
                                    << QRect(900, 610, 360, 80);
        // On a small screen the toast's own width is ignored. It spans the area less 32 on each
        // side, 1280 - 64 = 1216, so the reading direction no longer matters.
        QTest::newRow("small screen") << true << int(ToastService::Edge::Top) << true << QRect(32, 20, 1216, 80)
                                      << QRect(32, 110, 1216, 80);
    }

    void toastPlacement()
    {
        QFETCH(bool, rtl);
        QFETCH(int, edge);
        QFETCH(bool, small);
        QFETCH(QRect, first);
        QFETCH(QRect, second);
        const QList<QRect> rects = ToastService::place(QRect(0, 0, 1280, 800), {QSize(360, 80), QSize(360, 80)}, rtl,
                                                       ToastService::Edge(edge), small);
        // value() gives an empty rectangle when the list is too short, so a missing toast fails
        // the comparison instead of stopping the program.
        QCOMPARE(rects.value(0), first);
        QCOMPARE(rects.value(1), second);
    }

    void collapsedPanelIsAStripUntilHovered()
    {
        ScreenFixture fixture(QStringLiteral("ar"));
        fixture.session->tool().setPanelMenuLayout(QStringLiteral("vertical"));
        fixture.signInOnboardedAdmin();
        fixture.show();
        fixture.session->router().push(QStringLiteral("products.index"));
        QApplication::processEvents();
        DashboardLayout *frame = frameOf(fixture);
        // The slot is the room the frame keeps for the panel. It is measured apart from the
        // panel's own width because the two differ while the panel is hovered.
        QCOMPARE(frame->panelSlotWidth(), SidePanelMenu::ExpandedWidth);
        // Right-to-left and open: the arrow points right, the way the panel will go.
        QCOMPARE(frame->topBar()->collapseArrow(), QStringLiteral("angle-double-right"));
        frame->topBar()->startToggle()->click();
        // The collapse may take a few turns of the event loop, so the panel is asked for again on
        // each try.
        QTRY_VERIFY(frame->sidePanel() && frame->sidePanel()->isCollapsed());
        QVERIFY(fixture.session->tool().panelMenuCollapsed());
        QCOMPARE(frame->panelSlotWidth(), SidePanelMenu::CollapsedWidth);
        QCOMPARE(frame->topBar()->collapseArrow(), QStringLiteral("angle-double-left"));
        // The event is sent straight to the panel, so the test does not depend on where the real
        // pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(frame->sidePanel(), &enter);
        QVERIFY(frame->isPanelHoverExpanded());
        QCOMPARE(frame->sidePanel()->width(), SidePanelMenu::ExpandedWidth);
        // The hovered panel grows over the content: its own width is the expanded one while its
        // slot stays narrow, so the page beside it does not move.
        QCOMPARE(frame->panelSlotWidth(), SidePanelMenu::CollapsedWidth);
    }

    void posButtonFollowsThePermission_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("with pos.use") << QStringList{"home.view", "pos.use"} << true;
        QTest::newRow("without") << QStringList{"home.view"} << false;
    }

    void posButtonFollowsThePermission()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, enabled);
        ScreenFixture fixture(QStringLiteral("en"));
        ScreenFixture::addUser("admin", "secret1", true);
        // The cashier's rights come only from this role, so the two rows differ by pos.use and
        // nothing else. The admin is a separate user and does not sign in here.
        ScreenFixture::addUser("cashier", "secret1", false, ScreenFixture::addRole("Cashier", permissions));
        fixture.session->auth().login("cashier", "secret1");
        fixture.show();
        DashboardLayout *frame = frameOf(fixture);
        QVERIFY(frame);
        QPushButton *pos = frame->topBar()->posButton();
        // Without the permission the button stays in its place and is only disabled.
        QVERIFY(pos->isVisible());
        QCOMPARE(pos->isEnabled(), enabled);
    }

    void menusFollowSettingsWithoutReload()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        // The tax entries must be in the menus first; otherwise their absence later would prove
        // nothing.
        fixture.session->settings().set(QStringLiteral("allow_tax"), true);
        fixture.show();
        fixture.session->router().push(QStringLiteral("sales.index"));
        QApplication::processEvents();
        DashboardLayout *frame = frameOf(fixture);
        QSignalSpy reloads(fixture.session.get(), &PageSession::reloadRequested);
        QVERIFY(childLabels(frame->topBar()->menuBar(), QStringLiteral("Settings")).contains(QStringLiteral("Tax Rates")));
        QVERIFY(childLabels(frame->topBar()->menuBar(), QStringLiteral("Reports")).contains(QStringLiteral("VAT Report")));
        fixture.session->settings().set(QStringLiteral("allow_tax"), false);
        // The menus follow the setting with a delay, so this line waits for the change. The
        // Reports check after it needs no wait of its own, as both menus are expected to change
        // together.
        QTRY_VERIFY(!childLabels(frame->topBar()->menuBar(), QStringLiteral("Settings")).contains(QStringLiteral("Tax Rates")));
        QVERIFY(!childLabels(frame->topBar()->menuBar(), QStringLiteral("Reports")).contains(QStringLiteral("VAT Report")));
        // The same frame object and no reload request show that the menus were changed in place,
        // without building the page again.
        QCOMPARE(frameOf(fixture), frame);
        QCOMPARE(reloads.count(), 0);
    }

    void priceCheckKey_data()
    {
        QTest::addColumn<bool>("scanOn");
        QTest::addColumn<QString>("binding");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("typed");
        // An empty binding leaves the setting untouched, so F1 here is the default key. It works
        // even while a text field has the focus.
        QTest::newRow("F1 in a field") << true << QString() << int(Qt::Key_F1) << true << QString();
        QTest::newRow("scan off") << false << QString() << int(Qt::Key_F1) << false << QString();
        // A plain letter as the shortcut must not take typing away from a field: P opens nothing
        // and the field receives p.
        QTest::newRow("letter types") << true << QStringLiteral("P") << int(Qt::Key_P) << false << QStringLiteral("p");
    }

    void priceCheckKey()
    {
        QFETCH(bool, scanOn);
        QFETCH(QString, binding);
        QFETCH(int, key);
        QFETCH(bool, opens);
        QFETCH(QString, typed);
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        fixture.session->settings().set(QStringLiteral("allow_barcode_scan"), scanOn);
        if (!binding.isEmpty())
            fixture.session->settings().set(QStringLiteral("keyboard_shortcuts"),
                                            QJsonObject{{"price_check", binding}});
        fixture.show();
        fixture.session->router().push(QStringLiteral("customers.index"));
        QApplication::processEvents();
        DashboardLayout *frame = frameOf(fixture);
        // The field sits inside the page's content, so the key press takes the way it would from a
        // real form: to the focused field, with the frame around it.
        auto *field = new QLineEdit(frame->content());
        field->show();
        // A field gets the keyboard focus only in an active window, so the window is activated
        // first.
        fixture.view->activateWindow();
        field->setFocus();
        QSignalSpy opened(frame, &DashboardLayout::priceCheckRequested);
        QTest::keyClick(field, Qt::Key(key), Qt::NoModifier);
        QCOMPARE(opened.count(), opens ? 1 : 0);
        QCOMPARE(field->text(), typed);
    }

    void branchSwitcher()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        fixture.session->settings().set(QStringLiteral("allow_branches"), true);
        // The branch store does not watch the table. It is loaded again after the setting changes
        // here and after the insert below.
        fixture.session->branches().loadForUser();
        fixture.show();
        DashboardLayout *frame = frameOf(fixture);
        BranchIndicator *pill = frame->topBar()->branchIndicator();
        QVERIFY(pill->isShown());
        // One branch: static text.
        QVERIFY(!pill->canSwitch());
        // With a single branch there is nothing to choose, so a click must leave the popover
        // closed.
        QTest::mouseClick(pill, Qt::LeftButton);
        QVERIFY(!pill->isPopoverOpen());

        const qint64 second = QueryBuilder::table("branches").insert({{"name", "Downtown"}, {"code", "DT"}}).lastInsertId;
        fixture.session->branches().loadForUser();
        QApplication::processEvents();
        // The frame and its pill are looked up afresh, since the ones held so far may have been
        // replaced when the branches were loaded.
        pill = frameOf(fixture)->topBar()->branchIndicator();
        QVERIFY(pill->canSwitch());
        QSignalSpy reloads(fixture.session.get(), &PageSession::reloadRequested);
        pill->togglePopover();
        QVERIFY(pill->isPopoverOpen());
        QVERIFY(pill->rowFor(second));
        // The active branch closes the popover and does not reload.
        pill->choose(BranchStore::MainBranchId);
        QVERIFY(!pill->isPopoverOpen());
        QCOMPARE(reloads.count(), 0);
        // The choice above closed the popover, so it has to be opened again before the second
        // branch's row can be clicked.
        pill->togglePopover();
        pill->rowFor(second)->click();
        QCOMPARE(fixture.session->branches().currentBranchId(), second);
        // Only a real change of branch asks for a reload, and only once. The route is kept in the
        // session storage so that the shell can come back to the same page.
        QCOMPARE(reloads.count(), 1);
        QVERIFY(!pill->switchingId());
        QVERIFY(fixture.session->sessionStorage().getItem(QStringLiteral("reloadRoute")).contains(QStringLiteral("home")));
    }

    // The header shows which branch the shop sells from, whole, whenever the bar has room.
    void branchNameShowsWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        const QString arabic = QString::fromUtf8("الفرع الرئيسي - وسط المدينة");
        QTest::newRow("ar 1366") << "ar" << arabic << 1366;
        QTest::newRow("ar 1920") << "ar" << arabic << 1920;
        QTest::newRow("ar 1024") << "ar" << QString::fromUtf8("الفرع الرئيسي") << 1024;
        QTest::newRow("en 1366") << "en" << "Main Branch - Downtown" << 1366;
        QTest::newRow("en 1920") << "en" << "Main Branch - Downtown" << 1920;
    }

    void branchNameShowsWhole()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        QFETCH(int, width);
        ScreenFixture fixture(locale);
        fixture.signInOnboardedAdmin();
        // The name is changed directly in the table, so it has to happen before loadForUser()
        // reads the branches.
        QueryBuilder::table("branches").where("id", BranchStore::MainBranchId).update({{"name", name}});
        fixture.session->settings().set(QStringLiteral("allow_branches"), true);
        fixture.session->branches().loadForUser();
        fixture.show(QSize(width, 800));
        fixture.session->router().push(QStringLiteral("customers.index"));
        QApplication::processEvents();
        BranchIndicator *pill = frameOf(fixture)->topBar()->branchIndicator();
        QVERIFY(pill && pill->isVisible());
        auto *shown = pill->findChild<ElidedLabel *>(QStringLiteral("branchName"));
        QVERIFY(shown);
        // This is the label's full text, which would match even if it were drawn cut short. The
        // two checks after it cover what is visible.
        QTRY_COMPARE(shown->text(), name);
        QVERIFY(!shown->isElided());
        // The label's width is measured against the text in its own font, so the result does not
        // rest on isElided() alone.
        QVERIFY(shown->width() >= shown->fontMetrics().horizontalAdvance(name));
    }

    void userMenuSignsOut()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        // The leading spaces and the small letter are deliberate: the avatar must skip the blanks
        // and show a capital S.
        fixture.signInOnboardedAdmin(QStringLiteral("  sara ahmed"));
        fixture.show();
        UserMenuButton *user = frameOf(fixture)->topBar()->userButton();
        QCOMPARE(user->avatarText(), QStringLiteral("S"));
        user->logout();
        QApplication::processEvents();
        QVERIFY(!fixture.session->auth().isLoggedIn());
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("login"));
    }

    void changePasswordOpensTheProfileSection()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        fixture.show();
        frameOf(fixture)->topBar()->userButton()->openChangePassword();
        QApplication::processEvents();
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("profile"));
        // The route alone would open the profile at its top; the hash is what points to the
        // password section.
        QCOMPARE(fixture.session->router().current().hash, QStringLiteral("#password"));
    }

    void tileMenuMarksThePreviousPage()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.session->tool().setPanelMenuLayout(QStringLiteral("horizontal"));
        fixture.signInOnboardedAdmin();
        // The horizontal layout at 600 wide gives the bottom bar, the arrangement without a top
        // menu.
        fixture.show(QSize(600, 900));
        fixture.session->router().push(QStringLiteral("suppliers.index"));
        QApplication::processEvents();
        // The menu is a route of its own, so the current route no longer says where the user was.
        // The mark has to come from the page before it.
        fixture.session->router().push(QStringLiteral("menu.index"));
        QApplication::processEvents();
        auto *tiles = fixture.page<TileMenuPage>();
        QVERIFY(tiles);
        QCOMPARE(TileMenuPage::referenceRoute(*fixture.session), QStringLiteral("suppliers.index"));
        // Collects every marked button, so a second mark would fail the test as surely as a
        // missing one.
        QStringList active;
        for (MenuButton *button : tiles->menu()->entryButtons())
            if (button->property("active").toBool())
                active.append(button->property("route").toString());
        QCOMPARE(active, QStringList{"suppliers.index"});
        QCOMPARE(tiles->menu()->openGroup(), QStringLiteral("2"));

        // Opening another group brings it to the top of the list.
        QScrollArea *scroll = frameOf(fixture)->scrollArea();
        MenuButton *reports = tiles->menu()->groupButton(QStringLiteral("7"));
        reports->click();
        QCOMPARE(tiles->menu()->openGroup(), QStringLiteral("7"));
        // The button cannot always reach the top: near the end of the list the scroll bar stops
        // first. With the button at 900 and a maximum of 500 the target is 500. It is worked out
        // anew on each try, as opening a group changes the height.
        const auto target = [&] {
            return qMin(reports->mapTo(scroll->widget(), QPoint(0, 0)).y(), scroll->verticalScrollBar()->maximum());
        };
        // Before the layout has settled the target can be 0, which the unmoved scroll bar would
        // match at once. Waiting for a positive target makes the next comparison mean that the
        // list did scroll.
        QTRY_VERIFY(target() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(scroll->verticalScrollBar()->value(), target(), 2000);
    }

    void placeholdersForEveryLaterPage()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        fixture.show();
        // Goes through the whole route table, so a new route that needs a sign-in is covered
        // without a change here. Routes open to guests and plain redirects are left out.
        for (const RouteDef &route : Router::routes()) {
            if (route.auth != RouteAuth::Required || !route.redirectTo.isEmpty())
                continue;
            // The failing route's name becomes the message, since the line number is the same for
            // each turn of the loop.
            QVERIFY2(Router::pageFactory(route.name), qPrintable(route.name));
        }
        // One route is opened for real to show that a factory's page arrives inside the frame,
        // with its title as the last breadcrumb.
        fixture.session->router().push(QStringLiteral("reports.vat"));
        QApplication::processEvents();
        QVERIFY(frameOf(fixture));
        QCOMPARE(frameOf(fixture)->breadcrumbs().last(), QStringLiteral("VAT Report"));
    }
};

QTEST_MAIN(DashboardLayoutTest)
#include "tst_DashboardLayout.moc"
