/*
 * Drives the map widget and the representatives page against an HTTP server inside the test
 * process, so tiles, failures and key refusals are all under the test's control. The server's
 * handler reads m_failuresLeft and m_keyRefused at every request; a test steers the replies by
 * assigning these members, even halfway through. The map keeps state on the class itself, outside
 * its instances, which is why init() resets it before each test. Replies arrive through the event
 * loop, so results that depend on them are awaited with QTRY macros, while results known at once
 * are compared directly.
 */
#include "app/admin/UserStore.h"
#include "app/contacts/MapColors.h"
#include "app/contacts/ui/ContactsRoutes.h"
#include "app/contacts/ui/representatives/LocationMap.h"
#include "app/contacts/ui/representatives/RepresentativeLocationDialog.h"
#include "app/contacts/ui/representatives/LocationCellDelegate.h"
#include "app/contacts/ui/representatives/RepresentativesPage.h"
#include "app/contacts/ui/representatives/RepresentativesRoutes.h"
#include "app/contacts/TileDiskCache.h"
#include "app/shell/MapDrawState.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/TileImages.h"
#include "support/WidgetTestCase.h"

#include <QAction>
#include <QMenu>
#include <QStandardPaths>
#include <QTableView>
#include <QHeaderView>
#include <QtTest>

namespace {

MapPoint point(int id, double latitude, double longitude, const QString &label = {})
{
    MapPoint p;
    p.id = id;
    p.latitude = latitude;
    p.longitude = longitude;
    p.label = label;
    return p;
}

} // namespace

// The tile map against a loopback tile server that fails on demand, and the
// representatives page.
class TestLocationMap : public WidgetTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void colours();
    void emptyAndPoints();
    void fitting();
    void tileFailures_data();
    void tileFailures();
    void refusedKeyStaysRefused();
    void queriesNeverShown();
    void representativesPage_data();
    void representativesPage();

private:
    void serveTiles(int failFirst);
    LoopbackHttpServer m_server;
    // Counts the tile requests still to be failed: a positive number runs down to 0, 0 serves
    // images, and a negative number is never decremented, so it fails every tile until a test
    // changes it.
    int m_failuresLeft = 0;
    // While true, the session request gets a 403. init() sets it back to true, so a test that
    // wants an accepted key must clear it itself.
    bool m_keyRefused = true;
};

// Runs once, before the first test. The handler and the URL templates installed here stay in force
// for all tests; what changes between them is left to init().
void TestLocationMap::initTestCase()
{
    // Test mode gives QStandardPaths separate locations, so files written there do not mix with
    // the user's own. It is switched on before anything here could ask for a path.
    QStandardPaths::setTestModeEnabled(true);
    registerContactsPages();
    registerRepresentativesPages();
    m_server.setHandler([this](const QString &, const QUrl &url, const QByteArray &) -> LoopbackHttpServer::Reply {
        // The session path is answered before the failure counter is looked at, so asking for a
        // session neither uses up a failure nor is hit by one.
        if (url.path() == "/session")
            return m_keyRefused ? LoopbackHttpServer::Reply{403, "application/json", R"({"error": "API key not valid"})"}
                                : LoopbackHttpServer::Reply{200, "application/json", R"({"session": "s-1"})"};
        // With 3, three tile requests get a 500 and the fourth gets an image; with -1 the inner
        // test is false, the value stays -1 and the 500s go on.
        if (m_failuresLeft != 0) {
            if (m_failuresLeft > 0)
                --m_failuresLeft;
            return {500, "text/plain", "down"};
        }
        // The image is made from the path alone, so the session and key in the query have no
        // influence on it.
        return {200, "image/png", TileImages::png(url.path())};
    });
    // The three templates share one server and differ in their first path segment. The handler
    // relies on "/session", and refusedKeyStaysRefused() recognises tiles of the key provider by
    // "/key/".
    LocationMap::setTileTemplates(m_server.baseUrl() + "/osm/{z}/{x}/{y}.png",
                                  m_server.baseUrl() + "/key/{z}/{x}/{y}?session={session}&key={key}",
                                  m_server.baseUrl() + "/session?key={key}");
    LocationMap::setUrlFilter([](const QUrl &url) { return url.host() == "127.0.0.1"; });
}

// Runs before each test and before each data row. Without the shared reset, a key refused in one
// test would still be known in the next; without clearRequests(), the request counts would include
// earlier tests.
void TestLocationMap::init()
{
    LocationMap::resetShared();
    MapDrawState::reset();
    m_failuresLeft = 0;
    m_keyRefused = true;
    m_server.clearRequests();
}

// Pins exact colours, so a change to the palette or to its order fails here. Odd input still
// yields a colour: the empty key gets the same one as "2", and the text "x" the same one as
// position -1.
void TestLocationMap::colours()
{
    QCOMPARE(MapColors::colorForKey("1"), QString("#9333ea"));
    QCOMPARE(MapColors::colorForKey("2"), QString("#0891b2"));
    QCOMPARE(MapColors::colorForKey(""), QString("#0891b2"));
    QCOMPARE(MapColors::byPosition(-1), QString("#dc2626"));
    QCOMPARE(MapColors::byPosition(9.7), QString("#2563eb"));
    QCOMPARE(MapColors::byPosition("x"), QString("#dc2626"));
    // The colour follows the place in the list, not the key: "7" stands second and gets the colour
    // that position 9.7 also gives.
    const QHash<QString, QString> map = MapColors::colorMap({"3", "7"});
    QCOMPARE(map.value("7"), QString("#2563eb"));
    // Surrounding blanks are skipped and the letter is capitalised; a name with nothing but blanks
    // falls back to a question mark.
    QCOMPARE(MapColors::initialLetter("  omar"), QString("O"));
    QCOMPARE(MapColors::initialLetter(" "), QString("?"));
}

// The map is never shown here, so state, points and render number must be right without any
// painting.
void TestLocationMap::emptyAndPoints()
{
    ScreenFixture fixture("en");
    LocationMap map;
    map.resize(600, 420);
    QCOMPARE(map.state(), LocationMap::State::Empty);
    QCOMPARE(map.emptyText(), QString("No locations recorded yet"));
    map.setEmptyText("Nobody yet");
    QCOMPARE(map.emptyText(), QString("Nobody yet"));
    const int before = map.renderNumber();
    // Non-finite points are dropped; (0, 0) is drawn.
    map.setPoints({point(1, qQNaN(), 3), point(2, 0, 0, "Zero")});
    // One NaN coordinate is enough to drop point 1, although its longitude of 3 is valid. Only the
    // kept point is counted.
    QCOMPARE(map.points().size(), 1);
    QCOMPARE(map.state(), LocationMap::State::Map);
    QVERIFY(map.renderNumber() > before);
    QCOMPARE(map.provider(), QString("osm"));
}

// Every setPoints() call fits the view anew and so discards a zoom set by hand: the 10 from
// setZoom() gives way to 15 with the next points.
void TestLocationMap::fitting()
{
    ScreenFixture fixture("en");
    LocationMap map;
    map.resize(600, 420);
    map.setPoints({point(1, 30.05, 31.23)});
    QCOMPARE(map.viewZoom(), 13);
    map.setZoom(10);
    QCOMPARE(map.viewZoom(), 10);
    // Two points a few metres apart: never closer than 15.
    map.setPoints({point(1, 30.05, 31.23), point(2, 30.0501, 31.2301)});
    QCOMPARE(map.viewZoom(), 15);
    // Cairo and Alexandria: both inside the view with the padding.
    map.setPoints({point(1, 30.05, 31.23), point(2, 31.2, 29.92)});
    QVERIFY(map.viewZoom() < 15);
    for (const MapPoint &p : map.points()) {
        // Both positions are projected to pixels at the current zoom. Their difference is the
        // offset from the view's centre, and adding (300, 210), half of 600 by 420, turns it into
        // widget coordinates. viewCenter() carries the latitude in x and the longitude in y.
        const QPointF at = LocationMap::project(p.latitude, p.longitude, map.viewZoom()) -
                           LocationMap::project(map.viewCenter().x(), map.viewCenter().y(), map.viewZoom()) + QPointF(300, 210);
        // The rectangle is the widget less 40 pixels on each side: 40 + 520 = 560 = 600 - 40
        // across, and 40 + 340 = 380 = 420 - 40 down.
        QVERIFY2(QRectF(40, 40, 520, 340).contains(at), qPrintable(QString("%1,%2").arg(at.x()).arg(at.y())));
    }
    const int zoom = map.viewZoom();
    map.resize(1200, 800);
    QVERIFY(map.viewZoom() >= zoom); // refitted to the larger view
}

void TestLocationMap::tileFailures_data()
{
    // The value goes unchanged into m_failuresLeft, so it follows that member's rules for positive
    // and negative numbers.
    QTest::addColumn<int>("failFirst");
    QTest::addColumn<bool>("error");
    QTest::newRow("three failures, then tiles") << 3 << false;
    QTest::newRow("every tile fails") << -1 << true;
}

// Covers three stages: the first load with failures, recovery after a total failure, and failures
// that come after success. Both rows end in the same last stage, for which each branch must have
// loaded at least one tile.
void TestLocationMap::tileFailures()
{
    QFETCH(int, failFirst);
    QFETCH(bool, error);
    ScreenFixture fixture("en");
    // Set before the map gets its points, because the points are what start the tile requests.
    m_failuresLeft = failFirst;
    LocationMap map;
    map.resize(600, 420);
    map.show();
    map.setPoints({point(1, 30.05, 31.23, "Omar")});
    if (error) {
        QTRY_COMPARE(map.state(), LocationMap::State::Error);
        QCOMPARE(map.errorKind(), QString("osm-tiles"));
        QCOMPARE(map.errorTitle(), QString("The map tiles could not be downloaded"));
        QCOMPARE(map.loadedTiles(), 0);
        // Retry renders again; once the server answers, the map is back.
        m_failuresLeft = 0;
        map.redraw();
        QTRY_VERIFY(map.loadedTiles() > 0);
    } else {
        QTRY_VERIFY(map.loadedTiles() > 0);
        // Six requests are the three refused ones and at least three more, which shows that
        // loading went on after the failures.
        QTRY_VERIFY(m_server.requests().size() >= 6);
    }
    // After a tile loaded, failures never turn into the error.
    m_failuresLeft = -1;
    // The count is taken before the zoom changes. Another zoom level needs other tiles, so at
    // least four further requests must arrive, and each of them is failed.
    const qsizetype before = m_server.requests().size();
    map.setZoom(12);
    map.update();
    QTRY_VERIFY(m_server.requests().size() >= before + 4);
    // Gives the failed replies time to be handled; checking the state straight away could miss a
    // late switch to the error.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(map.state(), LocationMap::State::Map);
}

// A refused key is remembered for the whole class, and only a different key leads to a new
// attempt. The provider and key are stored before the map is created, so its first load already
// uses them.
void TestLocationMap::refusedKeyStaysRefused()
{
    ScreenFixture fixture("ar");
    fixture.signInOnboardedAdmin();
    fixture.session->settings().set("map_provider", "google");
    fixture.session->settings().set("google_maps_api_key", "bad-key");
    LocationMap map;
    map.resize(600, 420);
    map.show();
    map.setPoints({point(1, 30.05, 31.23, "Omar"), point(2, 30.06, 31.25, "Mona")});
    QCOMPARE(map.provider(), QString("google"));
    QTRY_COMPARE(map.errorKind(), QString("google-auth"));
    QVERIFY(!LocationMap::keyProviderShown());
    // Taken after the refusal has arrived. The same number is expected after a redraw and a second
    // map, and both report the error at once, without a wait, because the refusal is already
    // known.
    const int asked = int(m_server.requests().size());
    map.redraw();
    QCOMPARE(map.errorKind(), QString("google-auth"));
    LocationMap other; // another map of the page knows the key too
    other.setPoints({point(1, 30.05, 31.23)});
    QCOMPARE(other.errorKind(), QString("google-auth"));
    QCOMPARE(int(m_server.requests().size()), asked);
    // A new key is tried afresh, the tiles asked in Arabic.
    m_keyRefused = false;
    // Changing the setting is enough to restart the map, as no call on it follows. The server must
    // therefore accept keys before this line runs.
    fixture.session->settings().set("google_maps_api_key", "good-key");
    QTRY_COMPARE(map.state(), LocationMap::State::Map);
    QVERIFY(map.viewZoom() <= 15);
    QTRY_VERIFY(map.loadedTiles() > 0);
    QVERIFY(LocationMap::keyProviderShown());
    // Loaded tiles alone would not tell which provider served them; a request under "/key/" does.
    bool keyTile = false;
    for (const QString &request : m_server.requests())
        keyTile = keyTile || request.startsWith("/key/");
    QVERIFY(keyTile);
    QVERIFY(Screenshots::save(Screenshots::grab(&map), "map-key-provider-ar"));
}

// Error texts and cache keys must not carry the query of a tile URL, since the key travels there.
// Only the part from the question mark to the next blank goes; the rest of the message stays
// readable.
void TestLocationMap::queriesNeverShown()
{
    const QString text = LocationMap::withoutQueries(
        "Error transferring https://tile.example.com/v1/2dtiles/3/4/5?session=abc&key=SECRET - server replied: Forbidden");
    QVERIFY(!text.contains("SECRET"));
    QVERIFY(text.contains("https://tile.example.com/v1/2dtiles/3/4/5 - server replied"));
    // The fragment survives, so tiles in different languages keep separate cache entries, while a
    // changed key still finds the same entry.
    QCOMPARE(TileDiskCache::keyOf(QUrl("https://t.example.com/1/2/3?key=SECRET#ar")).toString(),
             QString("https://t.example.com/1/2/3#ar"));
}

void TestLocationMap::representativesPage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("mode");
    // Two locales times two modes give four rows, named "ar-light" to "en-dark"; the same pair
    // ends up in the screenshot names.
    for (const char *locale : {"ar", "en"})
        for (const char *mode : {"light", "dark"})
            QTest::addRow("%s-%s", locale, mode) << QString(locale) << QString(mode);
}

// Seeds two representatives, opens the page through the router, checks the table and then follows
// the location link into the dialog. Tiles load there because init() left the failure counter at
// 0.
void TestLocationMap::representativesPage()
{
    QFETCH(QString, locale);
    QFETCH(QString, mode);
    ScreenFixture fixture(locale, mode);
    fixture.signInOnboardedAdmin();
    const qint64 role = ScreenFixture::addRole("Field", {"home.view"});
    const qint64 omar = ScreenFixture::addUser("omar", "secret1", false, role, "Omar Khaled");
    const qint64 mona = ScreenFixture::addUser("mona", "secret1", false, {}, "Mona Adel");
    // Only this user gets coordinates, so the checks of the location cell and of the dialog must
    // use this row.
    QueryBuilder::table("users").where("id", omar).update({{"type", "representative"}, {"mobile", "01001234567"},
                                                           {"commission_type", "percent"}, {"commission_value", 2.5},
                                                           {"latitude", 30.0444}, {"longitude", 31.2357},
                                                           {"location_source", "gps"},
                                                           {"location_updated_at", "2026-12-16 09:00:00"}});
    // She is inactive and has no location, yet the page must list her: the row count expected
    // below is 2.
    QueryBuilder::table("users").where("id", mona).update({{"type", "representative"}, {"is_active", 0}});
    fixture.show(QSize(1366, 768));
    fixture.session->router().push("representatives.index");
    RepresentativesPage *page = fixture.page<RepresentativesPage>();
    QVERIFY(page);
    QTRY_COMPARE(page->table()->model()->rowCount(), 2);
    QStringList columns;
    for (int c = 0; c < page->table()->model()->columnCount(); ++c)
        columns << page->table()->model()->headerData(c, Qt::Horizontal).toString();
    // The expected headings and menu texts are English literals, so they are compared for that
    // locale only; the Arabic rows still run all other checks.
    if (locale == "en") {
        QCOMPARE(columns, (QStringList{"Sales Representative", "Username", "Mobile", "Role", "Commission", "Balance",
                                       "Last Location", "Is Active", "Last Login At"}));
        QStringList menu;
        for (QAction *action : page->table()->actionMenu(0)->actions())
            menu << action->text();
        QCOMPARE(menu, (QStringList{"Show Record", "Edit Record", "Pay Commissions", "Delete Record"}));
    }
    QVERIFY(Screenshots::save(Screenshots::grab(fixture.view.get()), QString("representatives-%1-%2").arg(locale, mode)));
    {
        // On the laptop every column is in view without scrolling sideways, the names carry
        // their avatars, and the location reads coordinates over source and time.
        QTableView *view = page->table()->view();
        QHeaderView *header = view->horizontalHeader();
        // The last column on screen need not be the last in the model. logicalIndex() translates,
        // because the position and size calls below take logical indexes.
        const int last = header->logicalIndex(header->count() - 1);
        QVERIFY(header->sectionViewportPosition(last) >= 0);
        QVERIFY(header->sectionViewportPosition(last) + header->sectionSize(last) <= view->viewport()->width());
        QVERIFY(!page->table()->model()->index(0, 0).data(DataTableModel::AvatarTextRole).toString().isEmpty());
        // The order of the rows is not assumed. With two rows, if the first is not the located
        // user, the second must be.
        const int locatedRow = page->store()->data().at(0).toInt("id") == omar ? 0 : 1;
        const QStringList lines = LocationCellDelegate::linesOf(page->table()->model()->index(locatedRow, page->locationColumn()));
        QCOMPARE(lines.size(), 2);
        // Coordinates are written with six decimals, so 30.0444 reads 30.044400.
        QCOMPARE(lines.at(0), QString("30.044400, 31.235700"));
        QVERIFY(lines.at(1).startsWith(t("Device GPS") + " · "));
    }
    // The location link opens the map of that representative.
    const SqlRows rows = page->store()->data();
    const int located = rows.at(0).toInt("id") == omar ? 0 : 1;
    const QModelIndex cell = page->table()->model()->index(located, page->locationColumn());
    // Emits the signal that the view sends when a user activates a cell, so no mouse position has
    // to be worked out.
    emit page->table()->view()->activated(cell);
    // The dialog is looked up among the page's children, so it must be parented to the page;
    // otherwise the result is null and the test stops at the next check.
    auto *dialog = page->findChild<RepresentativeLocationDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(),
             QString("Omar Khaled"));
    QCOMPARE(dialog->map()->points().size(), 1);
    QTRY_VERIFY(dialog->map()->loadedTiles() > 0);
    QApplication::processEvents();
    QVERIFY(Screenshots::save(Screenshots::grab(dialog), QString("representative-location-%1-%2").arg(locale, mode)));
    dialog->close();
}

QTEST_MAIN(TestLocationMap)
#include "tst_LocationMap.moc"
