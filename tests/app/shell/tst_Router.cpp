/*
 * Checks the route table and the guard that decides where a navigation really ends, along with
 * session expiry, history and the route kept over a reload. Tests prepare users and settings in
 * the database, start the router, push a route by name and compare the current route with the
 * expected one. A redirect still counts as a successful push, so the result has to be read from
 * current() and not from the return value. Time is driven by a fake clock where expiry matters.
 */
#include "support/ShellFixture.h"

#include "app/core/Clock.h"
#include "app/shell/BranchStore.h"
#include "app/shell/Router.h"
#include "app/shell/SessionStorage.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A user with the dashboard only, signed in.
void signInStaff(ShellFixture &fixture)
{
    // The role is created first because the user row needs its id.
    ShellFixture::addUser("staff", "secret1", false, ShellFixture::addRole("Staff", {"home.view"}));
    fixture.session->auth().login("staff", "secret1");
}

} // namespace

class TestRouter : public QObject
{
    Q_OBJECT
private slots:
    void routeTable();
    void guard_data();
    void guard();
    void expiredSessionIsSignedOut();
    void failedSignOutStillEndsTheSession();
    void changePasswordOpensTheProfileSection();
    void historyStartsAtLogin();
    void reloadKeepsTheRouteOnce();
    void unknownRoutesAreRefused();
};

void TestRouter::routeTable()
{
    QCOMPARE(Router::find("login")->path, QString("/"));
    QCOMPARE(Router::find("login")->auth, RouteAuth::Guest);
    QCOMPARE(Router::find("welcome")->auth, RouteAuth::Required);
    QCOMPARE(Router::find("invoice-options.index")->path, QString("/settings/invoice-options"));
    QCOMPARE(Router::REPORT_IDS().size(), 20);
    const RouteDef *report = Router::find("reports.payment-methods");
    // find() returns a pointer, so it is checked before the fields are read.
    QVERIFY(report);
    QCOMPARE(report->path, QString("/reports/payment-methods"));
    // A report route carries its report id in a field of its own, next to the name and path that
    // contain it.
    QCOMPARE(report->report, QString("payment-methods"));
    // The sum keeps the ordinary routes apart from the 20 report routes, so a new report changes
    // only the second number.
    QCOMPARE(Router::routes().size(), 48 + 20);
    // Sets drop repeated values. If two routes shared a name or a path, the matching set would be
    // smaller than the table.
    QSet<QString> names, paths;
    for (const RouteDef &route : Router::routes()) {
        names.insert(route.name);
        paths.insert(route.path);
    }
    QCOMPARE(names.size(), Router::routes().size());
    QCOMPARE(paths.size(), Router::routes().size());
}

// The rows cover three decisions. Signed-out users reach only guest pages, and signed-in users are
// turned away from those to home. An admin is held on welcome until onboarding is done, while a
// cashier is not. Home itself depends on rights: pos.use without home.view leads to the till, but
// a user with neither stays on home.
void TestRouter::guard_data()
{
    QTest::addColumn<QString>("user");       // "", "admin", or the cashier's permissions
    QTest::addColumn<bool>("onboarded");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");

    QTest::newRow("signed out to a page") << "" << true << "purchases.index" << "login";
    QTest::newRow("signed out to login") << "" << true << "login" << "login";
    QTest::newRow("signed out to register") << "" << true << "register" << "register";
    QTest::newRow("signed in to login") << "home.view" << true << "login" << "home";
    QTest::newRow("signed in to register") << "home.view" << true << "register" << "home";
    QTest::newRow("signed in to forgot-password") << "home.view" << true << "forgot-password" << "home";
    QTest::newRow("admin before onboarding") << "admin" << false << "profile" << "welcome";
    QTest::newRow("admin before onboarding, home") << "admin" << false << "home" << "welcome";
    QTest::newRow("admin onboarding") << "admin" << false << "welcome" << "welcome";
    QTest::newRow("admin after onboarding") << "admin" << true << "welcome" << "home";
    QTest::newRow("admin after onboarding, page") << "admin" << true << "purchases.index" << "purchases.index";
    QTest::newRow("cashier not sent to welcome") << "home.view" << false << "profile" << "profile";
    QTest::newRow("till only") << "pos.use" << true << "home" << "pos.modern";
    QTest::newRow("till and dashboard") << "pos.use,home.view" << true << "home" << "home";
    QTest::newRow("neither") << "sales.list" << true << "home" << "home";
    // Two redirects in a row: login sends a signed-in user home, and home sends a user with only
    // the till on to pos.modern.
    QTest::newRow("till only, from login") << "pos.use" << true << "login" << "pos.modern";
}

void TestRouter::guard()
{
    QFETCH(QString, user);
    QFETCH(bool, onboarded);
    QFETCH(QString, target);
    QFETCH(QString, expected);

    ShellFixture fixture;
    // Without this row the shop counts as not onboarded, so the false rows need no insert.
    if (onboarded)
        QueryBuilder::table("settings").insert({{"key", "onboarded"}, {"value", "true"}});
    if (user == "admin") {
        ShellFixture::addUser("boss", "secret1", true);
        fixture.session->auth().login("boss", "secret1");
    } else if (!user.isEmpty()) {
        // The user column doubles as a comma-separated permission list: "pos.use,home.view"
        // becomes a role with two permissions.
        const qint64 role = ShellFixture::addRole("Staff", user.split(','));
        ShellFixture::addUser("staff", "secret1", false, role);
        fixture.session->auth().login("staff", "secret1");
    }
    Router &router = fixture.session->router();
    router.start();
    QVERIFY(router.isReady());
    // True even when the guard picks another page; only the next line tells where the navigation
    // ended.
    QVERIFY(router.push(target));
    QCOMPARE(router.current().name, expected);
}

void TestRouter::expiredSessionIsSignedOut()
{
    FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0)));
    // The fake clock must be in place before the fixture signs the user in, so that the login and
    // the later expiry check use the same time.
    ScopedClock scoped(clock);
    ShellFixture fixture;
    signInStaff(fixture);
    Router &router = fixture.session->router();
    router.start();
    router.push("sales.index");
    QCOMPARE(router.current().name, QString("sales.index"));
    // 12 * 3600 + 1 is 43201 seconds, which moves the clock from 08:00:00 to 20:00:01, one second
    // past twelve hours.
    clock.advanceSecs(12 * 3600 + 1);
    router.push("purchases.index");
    QCOMPARE(router.current().name, QString("login"));
    QVERIFY(!fixture.session->auth().isLoggedIn());
    // Expiry also clears the token in the database, not just the state in memory.
    QVERIFY(QueryBuilder::table("users").first().first().isNull("token"));
}

void TestRouter::failedSignOutStillEndsTheSession()
{
    FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0)));
    ScopedClock scoped(clock);
    ShellFixture fixture;
    signInStaff(fixture);
    Router &router = fixture.session->router();
    QStringList alerts;
    // Collecting the messages lets the test read the alert instead of having one shown.
    router.setAlertHandler([&](const QString &message) { alerts << message; });
    router.start();
    // Thirteen hours on, the session has run out, but the sign-out starts only with the next push.
    // That leaves room to install the trigger first.
    clock.advanceSecs(13 * 3600);
    // The database refuses the sign-out write.
    QueryBuilder::open()->execute(TestDataDir::triggerSql("CREATE TRIGGER refuse_signout BEFORE UPDATE ON users BEGIN "
                                  "SELECT RAISE(ABORT, 'disk is read-only'); END"));
    router.push("purchases.index");
    // The database error reaches the user exactly once, and the navigation still ends on login.
    QCOMPARE(alerts.size(), 1);
    QVERIFY(alerts.first().contains("disk is read-only"));
    QCOMPARE(router.current().name, QString("login"));
    QVERIFY(!fixture.session->auth().isLoggedIn());
    // The device's token must go even though the database write failed; otherwise the next start
    // could pick the session up again.
    QVERIFY(!LocalStorage::shared().contains("token"));
}

void TestRouter::changePasswordOpensTheProfileSection()
{
    ShellFixture fixture;
    signInStaff(fixture);
    Router &router = fixture.session->router();
    router.start();
    router.push("change-password");
    // The route has no page of its own: it becomes profile with a hash that names the section.
    QCOMPARE(router.current().name, QString("profile"));
    QCOMPARE(router.current().hash, QString("#password"));
}

void TestRouter::historyStartsAtLogin()
{
    ShellFixture fixture;
    Router &router = fixture.session->router();
    // Created before start(), so the router's first navigation is counted too.
    QSignalSpy navigated(&router, &Router::navigated);
    router.start();
    QCOMPARE(router.current().name, QString("login"));
    QCOMPARE(router.history().size(), 1);
    QVERIFY(!router.canGoBack());
    QCOMPARE(navigated.size(), 1);

    // Signing in after the start leaves the login entry in the history, which the last back()
    // below needs.
    fixture.signInAdmin();
    QueryBuilder::table("settings").insert({{"key", "onboarded"}, {"value", "true"}});
    // The onboarded row was added after the router had started, so the settings are loaded again;
    // otherwise the guard could still treat the admin as not onboarded and lead to welcome.
    fixture.session->settings().load(true);
    router.push("home");
    router.push("sales.index");
    router.push("menu.index");
    // The menu page was pushed last but is not remembered as the last route.
    QCOMPARE(fixture.session->tool().lastRouteName(), QString("sales.index"));
    router.back();
    QCOMPARE(router.current().name, QString("sales.index"));
    router.back();
    QCOMPARE(router.current().name, QString("home"));
    router.back(); // back to the sign-in entry: the guard sends a signed-in user home
    QCOMPARE(router.current().name, QString("home"));
    // One step forward gives sales.index and not home, so the redirected step back counts as
    // staying on the home entry.
    router.forward();
    QCOMPARE(router.current().name, QString("sales.index"));
}

void TestRouter::reloadKeepsTheRouteOnce()
{
    ShellFixture fixture;
    QueryBuilder::table("settings").insert({{"key", "onboarded"}, {"value", "true"}});
    fixture.signInAdmin();
    Router &router = fixture.session->router();
    router.start();
    // The query is given so that the test can tell whether it survives the reload along with the
    // name.
    router.push("purchases.index", {}, {{"page", 2}});
    QSignalSpy reload(fixture.session.get(), &PageSession::reloadRequested);
    router.reloadKeepingRoute();
    // The router only asks for a reload. No host is listening here, so the test does the restart
    // itself with reboot().
    QCOMPARE(reload.size(), 1);

    PageSession &next = fixture.reboot();
    // The sign-in has to survive the restart, because the guard would send a signed-out user to
    // login instead of the kept route.
    QVERIFY(next.checkStoredUser());
    next.branches().loadForUser();
    next.router().start({next.initialRouteName(), {}, {}, {}});
    // The new session starts on its ordinary first route; only the restore call moves it to the
    // kept one.
    QCOMPARE(next.router().current().name, QString("home"));
    next.router().restoreReloadRoute();
    QCOMPARE(next.router().current().name, QString("purchases.index"));
    QCOMPARE(next.router().current().query.value("page").toInt(), 2);

    PageSession &third = fixture.reboot();
    third.checkStoredUser();
    third.router().start();
    third.router().restoreReloadRoute();
    // The second restart finds no kept route, since the first restore used it up, and so the user
    // stays on home.
    QCOMPARE(third.router().current().name, QString("home"));

    // A kept route that is not a route at all is dropped quietly.
    SessionStorage::shared().setItem(Router::ReloadRouteKey, "{\"name\":\"no.such\"}");
    third.router().restoreReloadRoute();
    QCOMPARE(third.router().current().name, QString("home"));
    // The key is removed even when its route is refused, so a bad value is not tried again at the
    // next start.
    QVERIFY(!SessionStorage::shared().contains(Router::ReloadRouteKey));
}

void TestRouter::unknownRoutesAreRefused()
{
    ShellFixture fixture;
    Router &router = fixture.session->router();
    router.start();
    // An unknown name is the case where push returns false, and the current route stays as it was.
    QVERIFY(!router.push("no.such.route"));
    QCOMPARE(router.current().name, QString("login"));
    // The same place again builds no new page and adds no history.
    QSignalSpy navigated(&router, &Router::navigated);
    // Pushing the current route is accepted but has no effect, unlike the unknown name above,
    // which is refused.
    QVERIFY(router.push("login"));
    QCOMPARE(navigated.size(), 0);
    QCOMPARE(router.history().size(), 1);
}

// Routes are compared by name, so no page widgets and no graphical application are needed.
QTEST_GUILESS_MAIN(TestRouter)
#include "tst_Router.moc"
