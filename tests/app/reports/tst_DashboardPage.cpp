/*
 * Drives the home dashboard as a signed-in user would see it: each test builds a ScreenFixture,
 * signs in, shows a window, pushes the "home" route and reads the page back through its accessors.
 * The figures arrive after the page exists, so a test waits for isLoaded() before it compares
 * them. Tests that check amounts or take pictures freeze the clock on the fixture's own day and
 * seed known documents before the push. Map tiles come from a loopback server that is set up once,
 * ahead of the test slots.
 */
#include "DashboardFixture.h"

#include "app/contacts/ui/ContactsRoutes.h"
#include "app/contacts/ui/representatives/LocationMap.h"
#include "app/core/Clock.h"
#include "app/reports/ui/DashboardChart.h"
#include "app/reports/ui/DashboardPage.h"
#include "app/reports/ui/DashboardRepresentatives.h"
#include "app/reports/ui/ReportsRoutes.h"
#include "app/rules/Formatting.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/TileImages.h"
#include "support/WidgetTestCase.h"

#include <QScrollArea>
#include <QStandardPaths>
#include <QScrollBar>
#include <QtTest>

namespace {

// Adds an ordinary user first, then turns the row into a located representative with a direct
// update, since the addUser call carries neither type nor position. The login name is the
// lower-cased first word, so "Omar Khaled" signs in as "omar"; two people sharing a first word
// would ask for the same login name.
void addRepresentative(const QString &name, double latitude, double longitude, int active, const QString &at)
{
    const qint64 id = ScreenFixture::addUser(name.toLower().section(' ', 0, 0), "secret1", false, {}, name);
    QueryBuilder::table("users").where("id", id).update({{"type", "representative"},
                                                         {"is_active", active},
                                                         {"latitude", latitude},
                                                         {"longitude", longitude},
                                                         {"location_source", "gps"},
                                                         {"location_updated_at", at}});
}

} // namespace

class TestDashboardPage : public WidgetTestCase
{
    Q_OBJECT
private slots:
    // Runs once before the test slots. The pages must be registered and the map pointed at the
    // local server before a test opens "home".
    void initTestCase()
    {
        // Moves the standard paths to Qt's test locations, so a run leaves the user's own settings
        // and data files alone.
        QStandardPaths::setTestModeEnabled(true);
        registerReportsPages();
        registerContactsPages();
        // The image is made from the request path, which holds zoom, column and row, and the
        // answer is 200 whatever tile is asked for.
        m_tiles.setHandler([](const QString &, const QUrl &url, const QByteArray &) {
            return LoopbackHttpServer::Reply{200, "image/png", TileImages::png(url.path())};
        });
        LocationMap::setTileTemplates(m_tiles.baseUrl() + "/{z}/{x}/{y}.png", {}, {});
        // The filter accepts the loopback host and no other.
        LocationMap::setUrlFilter([](const QUrl &url) { return url.host() == "127.0.0.1"; });
    }
    void cardsFollowRights_data();
    void cardsFollowRights();
    void figuresOnTheCards();
    void figuresArriveAfterThePaint();
    void screenshots_data();
    void screenshots();
    void narrowWindowReflows_data();
    void narrowWindowReflows();

private:
    LoopbackHttpServer m_tiles;
};

// Expected card keys are written in alphabetical order because the test sorts what the page
// reports before comparing.
void TestDashboardPage::cardsFollowRights_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<bool>("chart");
    QTest::newRow("sales only") << QStringList{"home.view", "sales.list"} << QStringList{"month", "today"} << true;
    QTest::newRow("profit and products") << QStringList{"home.view", "reports.profit", "products.list"}
                                         << QStringList{"lowStock", "profit"} << false;
    // A user who may open the home page and nothing else still gets a page that finishes loading,
    // with no cards and no chart.
    QTest::newRow("nothing") << QStringList{"home.view"} << QStringList{} << false;
}

void TestDashboardPage::cardsFollowRights()
{
    QFETCH(QStringList, permissions);
    QFETCH(QStringList, cards);
    QFETCH(bool, chart);
    ScreenFixture fixture("en");
    fixture.signInOnboardedAdmin();
    ScreenFixture::addUser("clerk", "secret1", false, ScreenFixture::addRole("Clerk", permissions));
    // Signs in over the admin on the same session, so the page is built with the clerk's rights.
    // The admin is needed first because the fixture's onboarding goes through that account.
    fixture.session->auth().login("clerk", "secret1");
    fixture.show(QSize(1366, 768));
    fixture.session->router().push("home");
    DashboardPage *page = fixture.page<DashboardPage>();
    QVERIFY(page);
    QTRY_VERIFY(page->isLoaded());
    QStringList shown = page->cardKeys();
    shown.sort();
    QCOMPARE(shown, cards);
    QCOMPARE(page->chart() != nullptr, chart);
    // The low stock card needs just products.list to appear, but its target depends on a second
    // right: without reports.low_stock it opens the product list, while the admin in
    // figuresOnTheCards gets the report.
    if (cards.contains("lowStock"))
        QCOMPARE(page->cardRoute("lowStock"), QString("products.index")); // no reports.low_stock
}

void TestDashboardPage::figuresOnTheCards()
{
    FakeClock clock(QDateTime(DashboardFixture::today(), QTime(10, 30)));
    // Declared after the clock it refers to, so it is destroyed first and does not outlive it.
    ScopedClock scoped(clock);
    ScreenFixture fixture("en");
    fixture.signInOnboardedAdmin();
    DashboardFixture::seed();
    fixture.show(QSize(1366, 768));
    fixture.session->router().push("home");
    DashboardPage *page = fixture.page<DashboardPage>();
    // The pointer is fetched once, so a missing page stays null; testing it first makes that a
    // failed check instead of a crash.
    QTRY_VERIFY(page && page->isLoaded());
    QCOMPARE(page->cardText("today"), formatMoney(270));
    // The hint counts the invoices but gives the returns as an amount, 30, not as a number of
    // documents.
    QCOMPARE(page->cardHint("today"), QString("2 invoices · %1 returns").arg(formatMoney(30)));
    QCOMPARE(page->cardText("profit"), formatMoney(110));
    QCOMPARE(page->cardText("lowStock"), QString("3"));
    QCOMPARE(page->cardRoute("lowStock"), QString("reports.low-stock"));
    QCOMPARE(page->chart()->days().size(), 7);
    QVERIFY(!page->representativesBlock()); // representatives are off
}

// The page is up with its placeholders before any figure is read; a return to the home page
// shows the figures it showed last at once, and the fresh ones replace them.
void TestDashboardPage::figuresArriveAfterThePaint()
{
    FakeClock clock(QDateTime(DashboardFixture::today(), QTime(10, 30)));
    ScopedClock scoped(clock);
    ScreenFixture fixture("en");
    fixture.signInOnboardedAdmin();
    DashboardFixture::seed();
    fixture.show(QSize(1366, 768));
    fixture.session->router().push("home");
    DashboardPage *page = fixture.page<DashboardPage>();
    QVERIFY(page);
    // QVERIFY and QCOMPARE do not run the event loop, so these checks see the page as it stands
    // right after the push. A QTRY_ check here would let the figures arrive and hide the
    // placeholder.
    QVERIFY(!page->isLoaded());
    QCOMPARE(page->cardText("today"), QString("…"));
    QTRY_VERIFY(page->isLoaded());
    QCOMPARE(page->cardText("today"), formatMoney(270));

    fixture.session->router().push("reports.daily-sales");
    // Waits until the old page is gone; otherwise the next lookup could find it instead of the new
    // one.
    QTRY_VERIFY(!fixture.page<DashboardPage>());
    fixture.session->router().push("home");
    DashboardPage *again = fixture.page<DashboardPage>();
    QVERIFY(again);
    QVERIFY(!again->isLoaded());
    // Not loaded, yet already showing 270: together these two checks tell a remembered figure from
    // one just read.
    QCOMPARE(again->cardText("today"), formatMoney(270));
    // The spy is attached before the event loop runs again, so the signal cannot slip past it.
    QSignalSpy loaded(again, &DashboardPage::loaded);
    QVERIFY(loaded.wait());
    QCOMPARE(again->cardText("today"), formatMoney(270));
}

// Two languages by two modes give four rows, from "ar-light" to "en-dark"; the same pair later
// names the picture files.
void TestDashboardPage::screenshots_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("mode");
    for (const char *locale : {"ar", "en"})
        for (const char *mode : {"light", "dark"})
            QTest::addRow("%s-%s", locale, mode) << QString(locale) << QString(mode);
}

void TestDashboardPage::screenshots()
{
    QFETCH(QString, locale);
    QFETCH(QString, mode);
    FakeClock clock(QDateTime(DashboardFixture::today(), QTime(10, 30)));
    ScopedClock scoped(clock);
    // The rows run in one process, so what LocationMap shares between its instances is reset
    // before each fixture.
    LocationMap::resetShared();
    ScreenFixture fixture(locale, mode);
    fixture.signInOnboardedAdmin();
    DashboardFixture::seed();
    QueryBuilder::table("settings").upsert({{"key", "allow_representatives"}, {"value", "true"}}, {"key"});
    QueryBuilder::table("settings").upsert({{"key", "store_name"}, {"value", "Nile Market"}}, {"key"});
    // The two settings were written straight to the table, so the session has to read them again
    // before the page is built.
    fixture.session->settings().load(true);
    // Two active people and one inactive one. The block is expected to list all three.
    addRepresentative("Omar Khaled", 30.0444, 31.2357, 1, DashboardFixture::at(0, 9));
    addRepresentative("Mona Adel", 30.0626, 31.2497, 1, DashboardFixture::at(0, 8));
    addRepresentative("Youssef Ali", 30.0330, 31.2100, 0, DashboardFixture::at(-1, 17));
    fixture.show(QSize(1366, 768));
    fixture.session->router().push("home");
    DashboardPage *page = fixture.page<DashboardPage>();
    QTRY_VERIFY(page && page->isLoaded());
    auto *block = qobject_cast<DashboardRepresentatives *>(page->representativesBlock());
    QVERIFY(block);
    QCOMPARE(block->representatives().size(), 3);
    QCOMPARE(block->map()->state(), LocationMap::State::Map);
    // Tiles come over HTTP while the event loop runs, so the picture waits for at least six of
    // them.
    QTRY_VERIFY(block->map()->loadedTiles() >= 6);
    QTest::qWait(450); // the chart's 400 ms animation, so the bars stand at full height
    const QString name = QStringLiteral("dashboard-%1-%2").arg(locale, mode);
    QVERIFY(Screenshots::save(Screenshots::grab(fixture.view.get()), name));
    // The whole page, below the fold too.
    if (auto *scroll = fixture.view->findChild<QScrollArea *>()) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Lets the scrolled view lay out and repaint before it is grabbed.
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(fixture.view.get()), name + "-bottom"));
    }
}

void TestDashboardPage::narrowWindowReflows_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("ar") << "ar";
    QTest::newRow("en") << "en";
}

// A phone's width: the cards and sections stack, nothing is cut at the side and the page
// does not scroll sideways.
void TestDashboardPage::narrowWindowReflows()
{
    QFETCH(QString, locale);
    FakeClock clock(QDateTime(DashboardFixture::today(), QTime(10, 30)));
    ScopedClock scoped(clock);
    ScreenFixture fixture(locale);
    fixture.signInOnboardedAdmin();
    DashboardFixture::seed();
    fixture.show(QSize(420, 860));
    fixture.session->router().push("home");
    DashboardPage *page = fixture.page<DashboardPage>();
    QTRY_VERIFY(page && page->isLoaded());
    // Lets layout work left over from the load finish, so the positions measured below are final.
    QApplication::processEvents();
    QVERIFY(Screenshots::save(Screenshots::grab(fixture.view.get()), QStringLiteral("dashboard-narrow-%1").arg(locale)));
    // The scroll area belongs to the window around the page, so it is looked up by object name
    // from the top. A page without a parent yields null and fails the next check.
    auto *scroll = qobject_cast<QScrollArea *>(page->parentWidget() ? page->window()->findChild<QScrollArea *>("contentArea") : nullptr);
    QVERIFY(scroll);
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(page->width() <= scroll->viewport()->width());
    for (QWidget *card : page->findChildren<QWidget *>("kpiCard")) {
        // Card positions are taken relative to the viewport. QRect::right() is left + width - 1,
        // so a card filling a 420 wide viewport ends at 419, which is why the comparison below is
        // strict.
        const QRect placed(card->mapTo(scroll->viewport(), QPoint()), card->size());
        QVERIFY2(placed.left() >= 0 && placed.right() < scroll->viewport()->width(), qPrintable(card->property("route").toString()));
    }
}

// A full QApplication is needed here because the tests create widgets.
QTEST_MAIN(TestDashboardPage)
#include "tst_DashboardPage.moc"
