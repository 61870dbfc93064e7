/*
 * Checks the life of a page session: what it owns, which process-wide state it sets, and how a
 * host replaces it on reload. While a session lives it is the current one, and the translator and
 * money formatting follow it; after its end there is no current session and formatting returns to
 * defaults. Inner scopes end one session before the next begins. The last test runs the whole
 * cycle through PageSessionHost, with a callback preparing each new session.
 */
#include "support/ShellFixture.h"

#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSessionHost.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QRegularExpression>
#include <QtTest>

namespace {

// A store of another subsystem, owned by the session.
class CounterStore : public QObject
{
public:
    // The counter goes up here and down in the destructor, so alive shows whether the session has
    // created and freed the store. The constructor's shape, session first and parent second, is
    // what store<T>() uses to build it.
    CounterStore(PageSession &owner, QObject *parent) : QObject(parent), session(owner) { ++alive; }
    ~CounterStore() override { --alive; }
    PageSession &session;
    static inline int alive = 0;
};

} // namespace

class TestPageSession : public QObject
{
    Q_OBJECT
private slots:
    void ownsStoresAndTimers();
    void languageComesFromTheDevice();
    void qtsOwnTextsFollowTheLanguage();
    void moneyFollowsTheSessionsSettings();
    void reloadBootsANewSessionOnTheKeptRoute();
};

void TestPageSession::ownsStoresAndTimers()
{
    TestDataDir dir;
    // Declared outside the session's scope because the timer callback writes to it by reference.
    int ticks = 0;
    QPointer<QTimer> timer;
    {
        PageSession session;
        QCOMPARE(PageSession::current(), &session);
        // The first request creates the store and the second returns the same object, so one
        // instance is alive after two calls.
        CounterStore &store = session.store<CounterStore>();
        QCOMPARE(&session.store<CounterStore>(), &store);
        QCOMPARE(CounterStore::alive, 1);
        timer = session.addTimer(1, [&] { ++ticks; });
        QTRY_VERIFY(ticks > 0);
    }
    QCOMPARE(CounterStore::alive, 0);
    // QPointer turns null when its object is destroyed, which shows that the timer went with the
    // session.
    QVERIFY(timer.isNull());
    QVERIFY(!PageSession::current());
}

void TestPageSession::languageComesFromTheDevice()
{
    TestDataDir dir;
    LocalStorage::shared().setItem(ToolStore::LocaleKey, "en");
    {
        // The language is read while the session is constructed, so the key has to be stored
        // beforehand.
        PageSession session;
        QCOMPARE(Translator::instance().locale(), QString("en"));
    }
    LocalStorage::shared().setItem(ToolStore::LocaleKey, "fr");
    PageSession session;
    // The unsupported "fr" gives Arabic, the default, and not the English left over from the
    // previous session.
    QCOMPARE(Translator::instance().locale(), QString("ar"));
}

// Money anywhere takes the running session's digits and currency; between sessions the
// defaults.
void TestPageSession::moneyFollowsTheSessionsSettings()
{
    {
        ShellFixture fixture;
        // An upsert on the key works whether or not the database already has a row for that
        // setting.
        QueryBuilder::table("settings").upsert({{"key", "rounding_digits"}, {"value", "3"}}, {"key"});
        QueryBuilder::table("settings").upsert({{"key", "currency"}, {"value", "USD"}}, {"key"});
        // The rows were written behind the settings store's back, so it must load them before
        // formatting can use them.
        fixture.session->settings().load();
        // Three digits turn 12.5 into "12.500"; without a session the same amount has two digits
        // again.
        QCOMPARE(formatMoney(12.5), QString("12.500 USD"));
        QCOMPARE(formatSignedMoney(-3), QString("- 3.000 USD"));
    }
    QVERIFY(!PageSession::current());
    QCOMPARE(formatMoney(12.5), QString("12.50 ج.م"));
}

// Qt's own dialogs (print, file) speak the page's language too.
void TestPageSession::qtsOwnTextsFollowTheLanguage()
{
    TestDataDir dir;
    // A function and not a stored string, so that the translation is looked up anew after the
    // language changes.
    const auto qtText = [] { return QCoreApplication::translate("QPrintDialog", "Print"); };
    LocalStorage::shared().setItem(ToolStore::LocaleKey, "ar");
    {
        PageSession session;
        // Any character of the Arabic block will do, so the test does not depend on the exact
        // wording of Qt's translation.
        QVERIFY2(qtText().contains(QRegularExpression("[\\x{0600}-\\x{06FF}]")), qPrintable(qtText()));
    }
    LocalStorage::shared().setItem(ToolStore::LocaleKey, "en");
    PageSession session;
    QCOMPARE(qtText(), QString("Print"));
}

void TestPageSession::reloadBootsANewSessionOnTheKeptRoute()
{
    TestDataDir dir;
    int boots = 0;
    QStringList events; // outlives the host, which still reports its last session ending
    // Runs for each new session. Only the first boot adds the user, marks onboarding as done and
    // signs in; the second has to find the user through checkStoredUser. The router starts on the
    // initial route before the kept one is restored.
    PageSessionHost host([&](PageSession &session) {
        ++boots;
        session.openDatabase();
        MigrationRunner::migrate();
        if (boots == 1) {
            ShellFixture::addUser("admin", "secret1", true);
            QueryBuilder::table("settings").insert({{"key", "onboarded"}, {"value", "true"}});
            session.auth().login("admin", "secret1");
        }
        session.settings().load();
        session.checkStoredUser();
        session.router().start({session.initialRouteName(), {}, {}, {}});
        session.router().restoreReloadRoute();
    });
    // Both signals are connected before start(), or the first "started" would be missed.
    connect(&host, &PageSessionHost::sessionEnding, this, [&] { events << "ending"; });
    connect(&host, &PageSessionHost::sessionStarted, this, [&] { events << "started"; });
    host.start();
    QPointer<PageSession> first = host.session();
    QVERIFY(first);
    first->router().push("purchases.index");
    QCOMPARE(first->router().current().name, QString("purchases.index"));

    first->router().reloadKeepingRoute();
    // The macro keeps the event loop running until the second boot has happened, so the test does
    // not assume the reload is finished when the call returns.
    QTRY_COMPARE(boots, 2);
    QVERIFY(first.isNull());
    QCOMPARE(PageSession::current(), host.session());
    // The old session is reported as ending before the new one starts, so listeners can let go of
    // it first.
    QCOMPARE(events, (QStringList{"started", "ending", "started"}));
    QVERIFY(host.session()->auth().isAdmin());
    QCOMPARE(host.session()->router().current().name, QString("purchases.index"));
    QCOMPARE(host.session()->router().history().size(), 1); // the kept route replaced the first one
}

QTEST_GUILESS_MAIN(TestPageSession)
#include "tst_PageSession.moc"
