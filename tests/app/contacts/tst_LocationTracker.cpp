/*
 * Plays positions into a LocationTracker by hand and follows each one to the held fix, the
 * signed-in user's row and the stamp put on documents. A fake provider records what the tracker
 * asks of the device and lets the test answer, two loopback servers stand for the IP services, and
 * a fake clock moves only when told. Device answers take effect at once, whereas HTTP answers need
 * the event loop, which is why those checks use QTRY macros. Tracking has to be started before the
 * fake device can be answered. The last test reads a recorded NMEA file through the real Qt
 * provider instead.
 */
#include "FakePositionProvider.h"

#include "app/contacts/IpLocator.h"
#include "app/contacts/LocationRules.h"
#include "app/contacts/LocationTracker.h"
#include "app/contacts/QtPositionProvider.h"
#include "app/core/Clock.h"
#include "app/pos/CheckoutContext.h"
#include "app/shell/SettingStore.h"
#include "host/services/HttpService.h"
#include "support/LoopbackHttpServer.h"
#include "support/ShellFixture.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QNmeaPositionInfoSource>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Accuracy is fixed at 5 metres, since most tests look only at the coordinates and the source.
TrackedLocation at(double latitude, double longitude, const QString &source = "gps")
{
    return {latitude, longitude, 5.0, source};
}

// A shop with representatives on, a representative signed in (its stored session has no
// type yet, as one made before representatives existed), two loopback IP services.
struct TrackerFixture : ShellFixture
{
    TrackerFixture(const QString &type = "representative")
    {
        // The IP cache outlives a fixture, so without this reset a test could get an answer looked
        // up by an earlier one and make no request.
        IpLocator::resetCache();
        // The provider writes to this fixture's device log, through which the tests see requests,
        // watches and stops and send answers back.
        LocationTracker::setProviderFactory([this] { return std::make_unique<FakePositionProvider>(device); });
        // Answers only on its own path and only once a test has filled firstAnswer. Until then it
        // replies 503, so by default both services are down.
        first.setHandler([this](const QString &, const QUrl &url, const QByteArray &) {
            return url.path() == "/json/" && firstAnswer.size() ? LoopbackHttpServer::Reply{200, "application/json", firstAnswer}
                                                                 : LoopbackHttpServer::Reply{503, "text/plain", "down"};
        });
        second.setHandler([this](const QString &, const QUrl &url, const QByteArray &) {
            return url.path() == "/" && secondAnswer.size() ? LoopbackHttpServer::Reply{200, "application/json", secondAnswer}
                                                             : LoopbackHttpServer::Reply{503, "text/plain", "down"};
        });
        // The order matters: the first address is asked before the second, which is used when the
        // first gives no usable answer.
        LocationTracker::setIpServices(&http, {first.baseUrl(), second.baseUrl()});
        signInAdmin();
        session->settings().set("allow_representatives", true);
        userId = addUser("rep", "secret1", false, addRole("Reps", {"home.view", "settings.edit"}));
        // Written to the users row before the sign-in, because the row is where the tracker has to
        // find the type once it is missing from the session.
        QueryBuilder::table("users").where("id", userId).update({{"type", type}});
        session->auth().login("rep", "secret1");
        // Takes the type out of the signed-in user again, so the tracker has to read it from the
        // database and put it back itself.
        QJsonObject user = session->auth().user();
        user.remove("type");
        session->auth().setUser(user);
    }
    // The factory's lambda holds this fixture's address, so it has to be cleared before the
    // fixture is gone.
    ~TrackerFixture() { LocationTracker::setProviderFactory({}); }

    LocationTracker &tracker() { return session->store<LocationTracker>(); }
    SqlRow row() { return QueryBuilder::table("users").findById(userId).first(); }

    // Declared before the scoped clock, which refers to it: members are built in this order and
    // destroyed in reverse. The same holds for the cookie directory and the HTTP service.
    FakeClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    ScopedClock scoped{clock};
    FakePositionProvider::Log device;
    QTemporaryDir cookies;
    HttpService http{cookies.filePath("cookies"), [](const QUrl &url) { return url.host() == "127.0.0.1"; }};
    LoopbackHttpServer first, second;
    QByteArray firstAnswer, secondAnswer;
    qint64 userId = 0;
};

} // namespace

class TestLocationTracker : public QObject
{
    Q_OBJECT
private slots:
    void validity_data();
    void validity();
    void distanceAndText();
    void userIsNeverTracked();
    void savesAreThrottled();
    void zeroZeroIsNeverSavedNorStamped();
    void ipFallbackAndItsCache();
    void everySourceFailingStampsTheStoredLocation();
    void refreshesAreSingleFlight();
    void subscribersSurviveAStop();
    void checkoutReadsTheStamp();
    void nmeaRecording();
};

void TestLocationTracker::validity_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<bool>("valid");
    // Only the pair of zeros is refused. A single zero is a real place on the equator or the prime
    // meridian, and the limits of 90 and 180 belong to the valid range.
    QTest::newRow("0,0") << 0.0 << 0.0 << false;
    QTest::newRow("0,10") << 0.0 << 10.0 << true;
    QTest::newRow("bounds") << -90.0 << 180.0 << true;
    QTest::newRow("latitude out") << 90.5 << 1.0 << false;
    QTest::newRow("longitude out") << 1.0 << -180.5 << false;
    QTest::newRow("nan") << qQNaN() << 1.0 << false;
    QTest::newRow("infinite") << 1.0 << qInf() << false;
}

void TestLocationTracker::validity()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(bool, valid);
    QCOMPARE(LocationRules::isValidCoordinates(latitude, longitude), valid);
    // The formatter applies the same test and returns no text for coordinates that are not valid.
    QCOMPARE(LocationRules::formatCoordinates(latitude, longitude).has_value(), valid);
}

void TestLocationTracker::distanceAndText()
{
    QCOMPARE(*LocationRules::formatCoordinates(30.05, 31.233333), QString("30.050000, 31.233333"));
    // With no earlier position the distance is infinite, so it exceeds any minimum move.
    QVERIFY(std::isinf(LocationRules::distanceMetres(std::nullopt, at(1, 1))));
    // One degree of latitude: 6371 km x pi / 180.
    QCOMPARE(std::round(LocationRules::distanceMetres(at(10, 20), at(11, 20))), 111195.0);
    // 0.0002 degrees x 111195 m is about 22.24 m, the short step that the throttling test uses.
    QVERIFY(std::fabs(LocationRules::distanceMetres(at(10, 20), at(10.0002, 20)) - 22.24) < 0.05);
}

void TestLocationTracker::userIsNeverTracked()
{
    TrackerFixture fx("user");
    fx.tracker().startLocationTracking();
    // The type was removed from the session, so finding it here shows that it was read from the
    // users row and stored back.
    QCOMPARE(fx.session->auth().user().value("type").toString(), QString("user")); // read once and kept
    QVERIFY(!fx.tracker().isTracking());
    QCOMPARE(fx.device.watches, 0);
    QCOMPARE(fx.device.requests, 0);
    // Even a forced refresh does not wait: it comes back finished and empty, without asking the
    // device or the IP services.
    QFuture<LocationTracker::Fix> fix = fx.tracker().refreshRepresentativeLocation(true);
    QVERIFY(fix.isFinished() && !fix.result());
    const DocumentLocation stamp = fx.tracker().currentDocumentLocation();
    QVERIFY(stamp.latitude.isNull() && stamp.longitude.isNull() && stamp.accuracy.isNull() && stamp.source.isNull());
    QVERIFY(fx.first.requests().isEmpty() && fx.second.requests().isEmpty());
}

void TestLocationTracker::savesAreThrottled()
{
    TrackerFixture fx;
    fx.tracker().startLocationTracking();
    QVERIFY(fx.tracker().isTracking());
    QCOMPARE(fx.device.watches, 1);
    QCOMPARE(fx.device.requests, 1);
    // Answers the pending request, whereas device.watch below delivers a position from the running
    // watch. The first position is saved at once, with the fake clock's time.
    FakePositionProvider::answer(fx.device, at(10, 20));
    QCOMPARE(fx.row().toDouble("latitude"), 10.0);
    QCOMPARE(fx.row().text("location_source"), QString("gps"));
    QCOMPARE(fx.row().text("location_updated_at"), QString("2026-12-16 10:00:00"));

    // 0.0002 degrees (22 m) ten seconds later: held and stamped, not written.
    fx.clock.advanceSecs(10);
    fx.device.watch(at(10.0002, 20));
    QCOMPARE(fx.tracker().currentDocumentLocation().latitude.toDouble(), 10.0002);
    QCOMPARE(fx.row().toDouble("latitude"), 10.0);
    // 0.0004 degrees (44 m): written at once.
    fx.device.watch(at(10.0004, 20));
    QCOMPARE(fx.row().toDouble("latitude"), 10.0004);
    // Standing still a minute later: written again.
    fx.clock.advanceSecs(60);
    fx.device.watch(at(10.0004, 20));
    // Ten seconds and then sixty after 10:00:00. The position did not change, so only the elapsed
    // time caused this write.
    QCOMPARE(fx.row().text("location_updated_at"), QString("2026-12-16 10:01:10"));

    // The setting turned off: the next watch position stops tracking.
    fx.session->settings().set("allow_representatives", false);
    // The setting is read again for each position, so this one is dropped and the row keeps
    // 10.0004.
    fx.device.watch(at(12, 20));
    QVERIFY(!fx.tracker().isTracking());
    QCOMPARE(fx.device.stops, 1);
    QCOMPARE(fx.row().toDouble("latitude"), 10.0004);
}

void TestLocationTracker::zeroZeroIsNeverSavedNorStamped()
{
    TrackerFixture fx;
    fx.tracker().startLocationTracking();
    FakePositionProvider::answer(fx.device, at(0, 0));
    // The device's (0, 0) is no fix: the IP services were asked next and failed.
    QTRY_COMPARE(fx.second.requests().size(), 1);
    QVERIFY(fx.row().isNull("latitude"));
    QVERIFY(fx.tracker().currentDocumentLocation().latitude.isNull());
    // Longitude 10 makes the pair valid although the latitude is 0, so it is saved and stamped.
    fx.device.watch(at(0, 10));
    QCOMPARE(fx.row().toDouble("longitude"), 10.0);
    QCOMPARE(fx.tracker().currentDocumentLocation().longitude.toDouble(), 10.0);
}

void TestLocationTracker::ipFallbackAndItsCache()
{
    TrackerFixture fx;
    // Only the second service works. The first is still asked and replies 503.
    fx.secondAnswer = R"({"latitude": 30.1, "longitude": 31.2, "city": "Cairo"})";
    fx.tracker().startLocationTracking();
    FakePositionProvider::answer(fx.device, std::nullopt);
    QTRY_COMPARE(fx.row().toDouble("latitude"), 30.1);
    QCOMPARE(fx.first.requests(), QStringList{"/json/"});
    QCOMPARE(fx.second.requests(), QStringList{"/"});
    QCOMPARE(fx.row().text("location_source"), QString("ip"));
    // The service sends no accuracy, so the tracker supplies a coarse 25 km itself.
    QCOMPARE(fx.row().toDouble("location_accuracy"), 25000.0);

    // A sign-out and a new sign-in a few minutes later: the look-up is not made again.
    fx.tracker().stopLocationTracking();
    // Twenty minutes is still within the cache's half hour, so the fix returns with no second
    // request.
    fx.clock.advanceSecs(20 * 60);
    fx.tracker().startLocationTracking();
    FakePositionProvider::answer(fx.device, std::nullopt);
    QTRY_VERIFY(fx.tracker().currentFix().has_value());
    QCOMPARE(fx.second.requests().size(), 1);
    // Past 30 minutes it is.
    fx.clock.advanceSecs(11 * 60);
    fx.tracker().runCheck();
    FakePositionProvider::answer(fx.device, std::nullopt);
    QTRY_COMPARE(fx.second.requests().size(), 2);
}

void TestLocationTracker::everySourceFailingStampsTheStoredLocation()
{
    TrackerFixture fx;
    // An earlier location in the users row, which serves as the last resort for the stamp.
    QueryBuilder::table("users").where("id", fx.userId).update(
        {{"latitude", 24.5}, {"longitude", 46.7}, {"location_accuracy", 12}, {"location_source", "gps"}});
    // The reply is a 200 with both fields present, but as strings, so it counts as a failure and
    // the second service is asked, which is down.
    fx.firstAnswer = R"({"latitude": "24", "longitude": "46"})"; // not numbers
    fx.tracker().startLocationTracking();
    FakePositionProvider::answer(fx.device, std::nullopt);
    QTRY_COMPARE(fx.second.requests().size(), 1);
    QTRY_COMPARE(fx.tracker().currentDocumentLocation().latitude.toDouble(), 24.5);
    const DocumentLocation stamp = fx.tracker().currentDocumentLocation();
    QCOMPARE(stamp.longitude.toDouble(), 46.7);
    QCOMPARE(stamp.accuracy.toDouble(), 12.0);
    QCOMPARE(stamp.source.toString(), QString("gps"));
    // The stored location goes on documents only. It does not become the current fix, so an old
    // place is not taken for a new reading.
    QVERIFY(!fx.tracker().currentFix());
}

void TestLocationTracker::refreshesAreSingleFlight()
{
    TrackerFixture fx;
    fx.tracker().startLocationTracking();
    // Starting has already sent a request, and both forced refreshes join it, which is why the
    // count stays at 1 and one answer finishes both futures.
    QFuture<LocationTracker::Fix> one = fx.tracker().refreshRepresentativeLocation(true);
    QFuture<LocationTracker::Fix> two = fx.tracker().refreshRepresentativeLocation(true);
    QCOMPARE(fx.device.requests, 1);
    FakePositionProvider::answer(fx.device, at(5, 6));
    QVERIFY(one.isFinished() && two.isFinished());
    QCOMPARE(one.result()->location.latitude, 5.0);
    QCOMPARE(two.result()->location.latitude, 5.0);
    // Not forced and younger than five minutes: the fix is reused without asking.
    fx.clock.advanceSecs(4 * 60);
    QCOMPARE(fx.tracker().refreshRepresentativeLocation().result()->location.latitude, 5.0);
    QCOMPARE(fx.device.requests, 1);
}

void TestLocationTracker::subscribersSurviveAStop()
{
    TrackerFixture fx;
    QList<double> seen;
    // Registered before the good subscriber, so its exception would keep that one from being
    // called if it were not caught for each subscriber.
    fx.tracker().onLocationUpdate([](const LocationFix &) { throw std::runtime_error("broken view"); });
    const auto remove = fx.tracker().onLocationUpdate([&](const LocationFix &fix) { seen.append(fix.location.latitude); });
    fx.tracker().startLocationTracking();
    FakePositionProvider::answer(fx.device, at(1, 2));
    // Stopping drops the watch but not the subscribers: the same callback gets the position 3
    // after the restart without registering again.
    fx.tracker().stopLocationTracking();
    fx.tracker().startLocationTracking();
    FakePositionProvider::answer(fx.device, at(3, 4)); // after a stop the first position is saved at once
    QCOMPARE(seen, (QList<double>{1, 3}));
    // Calling the returned function ends the subscription, so the later position 8 is not added.
    remove();
    fx.device.watch(at(8, 4));
    QCOMPARE(seen.size(), 2);
}

void TestLocationTracker::checkoutReadsTheStamp()
{
    TrackerFixture fx;
    fx.tracker().startLocationTracking();
    FakePositionProvider::answer(fx.device, at(21.4, 39.8));
    // The checkout takes its location from the session's tracker, so the sale gets the stamp
    // without asking the device.
    const CheckoutContext context = CheckoutContext::fromSession(*fx.session);
    QCOMPARE(context.location.latitude.toDouble(), 21.4);
    QCOMPARE(context.location.source.toString(), QString("gps"));
    // The fixture also has an administrator, but only the representative has a position and is
    // listed.
    QCOMPARE(LocationTracker::listRepresentativeLocations().size(), 1);
}

void TestLocationTracker::nmeaRecording()
{
    // Simulation mode replays a recording at the pace of its own timestamps, so the fix arrives
    // later through the event loop.
    auto *source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    // The file is a child of the source and is deleted with it, so it stays open as long as the
    // source reads from it.
    auto *file = new QFile(QStringLiteral(QUVENDA_FIXTURES "/location/walk.nmea"), source);
    QVERIFY(file->open(QIODevice::ReadOnly));
    source->setDevice(file);
    QtPositionProvider provider(source);
    QVERIFY(provider.available());
    std::optional<TrackedLocation> fix;
    // Kept apart from the fix, because the callback may also report that there is none; the wait
    // below then still ends and the next check fails clearly.
    bool answered = false;
    provider.requestFix([&](std::optional<TrackedLocation> location) {
        fix = location;
        answered = true;
    });
    QTRY_VERIFY(answered);
    QVERIFY(fix.has_value());
    QCOMPARE(fix->source, QString("gps"));
    // The tolerance of 0.001 degrees is about 111 m of latitude.
    QVERIFY(std::fabs(fix->latitude - 30.05) < 0.001);
    QVERIFY(std::fabs(fix->longitude - 31.2333) < 0.001);
}

// Positioning, HTTP and timers need an event loop but no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestLocationTracker)
#include "tst_LocationTracker.moc"
