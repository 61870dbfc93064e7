/*
 * Turns device positions or IP look-ups into the signed-in representative's location and writes it
 * to that user's row. Starting opens the device watch, asks for a first refresh and starts the
 * timer. Watch positions and refresh results both go through saveLocation, which updates memory,
 * then the database, then the subscribers. When neither source gives valid coordinates, the
 * refresh loads the location stored on the row. Documents are stamped from the values in memory
 * alone, and stopping clears those values so that the next user starts empty.
 */
#include "app/contacts/LocationTracker.h"

#include "app/contacts/IpLocator.h"
#include "app/contacts/LocationRules.h"
#include "app/contacts/PositionProvider.h"
#include "app/contacts/QtPositionProvider.h"
#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <algorithm>

namespace {

LocationTracker::ProviderFactory &providerFactory()
{
    static LocationTracker::ProviderFactory factory;
    return factory;
}

struct IpServices
{
    HttpService *http = nullptr;
    QStringList baseUrls;
};

IpServices &ipServices()
{
    static IpServices services;
    return services;
}

// Wraps a value in a future that is already finished, so callers handle an early exit like a real
// refresh. A result is added even for nullopt, so reading the future gives "no fix" and not a
// missing result.
QFuture<LocationTracker::Fix> ready(const LocationTracker::Fix &fix)
{
    QPromise<LocationTracker::Fix> promise;
    promise.start();
    promise.addResult(fix);
    promise.finish();
    return promise.future();
}

} // namespace

LocationTracker::LocationTracker(PageSession &session, QObject *parent) : QObject(parent), m_session(session)
{
    // The HTTP service and the addresses are handed over once, here, so setIpServices belongs
    // before the tracker is built.
    m_ip = new IpLocator(ipServices().http, ipServices().baseUrls, this);
}

LocationTracker::~LocationTracker()
{
    // Tests the pointer and does not call provider(), which would create a provider just to stop
    // it. The watch callback holds `this`, so the watch has to end before the tracker goes.
    if (m_provider)
        m_provider->stopWatch();
}

void LocationTracker::setProviderFactory(ProviderFactory factory)
{
    providerFactory() = std::move(factory);
}

void LocationTracker::setIpServices(HttpService *http, const QStringList &baseUrls)
{
    ipServices() = {http, baseUrls};
}

PositionProvider &LocationTracker::provider()
{
    // Created on first use and then kept, so a factory set later has no effect on a tracker that
    // already has its provider.
    if (!m_provider)
        m_provider = providerFactory() ? providerFactory()() : std::make_unique<QtPositionProvider>();
    return *m_provider;
}

qint64 LocationTracker::nowMs() const
{
    return Clock::current().now().toMSecsSinceEpoch();
}

qint64 LocationTracker::representativeId() const
{
    // Gives 0 for "no representative": a missing id converts to 0, and a user of another type is
    // turned into 0 as well.
    const QJsonObject user = m_session.auth().user();
    const qint64 id = user.value(QStringLiteral("id")).toVariant().toLongLong();
    return id > 0 && user.value(QStringLiteral("type")).toString() == QLatin1String("representative") ? id : 0;
}

bool LocationTracker::applies() const
{
    // A settings read that throws counts as "not tracked", so callers need no error handling of
    // their own.
    try {
        return m_session.settings().allowRepresentatives() && representativeId() != 0;
    } catch (const std::exception &) {
        return false;
    }
}

void LocationTracker::startLocationTracking()
{
    QJsonObject user = m_session.auth().user();
    const qint64 id = user.value(QStringLiteral("id")).toVariant().toLongLong();
    if (id > 0 && !user.contains(QStringLiteral("type"))) {
        // A sign-in stored before representatives existed: its type is read once.
        try {
            const SqlRows rows = QueryBuilder::table("users").select("type").where("id", id).first();
            if (rows.isEmpty())
                return;
            const QString type = rows.first().text("type");
            // A value is inserted even when the column is empty, so the type key exists once the
            // user is stored and the repeated call below passes this branch.
            user.insert(QStringLiteral("type"), type.isEmpty() ? QStringLiteral("user") : type);
            m_session.auth().setUser(user);
        } catch (const std::exception &) {
            return;
        }
        startLocationTracking();
        return;
    }
    const bool tracking = applies();
    // Another user has signed in, or tracking no longer applies: the old fix and save time are
    // cleared before anything is recorded for the new user.
    if (m_trackedUser != 0 && (!tracking || m_trackedUser != representativeId()))
        stopLocationTracking();
    // The timer doubles as the "already started" mark, which makes a second call harmless.
    if (m_timer || !tracking)
        return;
    m_trackedUser = representativeId();
    if (!m_watching && provider().available()) {
        m_watching = provider().startWatch([this](const TrackedLocation &position) {
            // The user or the setting may have changed since the watch began, so each position is
            // checked again before it is saved.
            if (!applies()) {
                stopLocationTracking();
                return;
            }
            TrackedLocation gps = position;
            gps.source = QStringLiteral("gps");
            saveLocation(representativeId(), gps);
        });
    }
    refreshRepresentativeLocation(true);
    m_timer = new QTimer(this);
    m_timer->setInterval(LocationRules::kCheckIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &LocationTracker::runCheck);
    m_timer->start();
}

void LocationTracker::stopLocationTracking()
{
    if (m_timer) {
        m_timer->stop();
        // deleteLater, because runCheck can get here from this timer's own timeout signal.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    if (m_watching && m_provider)
        m_provider->stopWatch();
    m_watching = false;
    m_trackedUser = 0;
    m_current.reset();
    m_lastKnown.reset();
    m_lastSaveAt = 0;
    m_lastSaved.reset();
}

void LocationTracker::runCheck()
{
    if (!applies()) {
        stopLocationTracking();
        return;
    }
    // The timer ticks each minute, but a fix is renewed only at ten minutes: with a fix from
    // minute 0, the tick at minute 9 does nothing and the one at minute 10 refreshes. Watch
    // positions renew the fix's time too, so a busy watch keeps this quiet.
    if (!m_current || nowMs() - m_current->at >= LocationRules::kCheckRefreshAgeMs)
        refreshRepresentativeLocation(true);
}

QFuture<LocationTracker::Fix> LocationTracker::refreshRepresentativeLocation(bool force)
{
    if (!applies())
        return ready(std::nullopt);
    const qint64 userId = representativeId();
    if (!force && m_current && m_current->userId == userId && nowMs() - m_current->at < LocationRules::kReuseFixMs)
        return ready(m_current);
    if (m_inFlight)
        return m_inFlightFuture;
    m_inFlight = std::make_shared<QPromise<Fix>>();
    m_inFlight->start();
    m_inFlightFuture = m_inFlight->future();
    // A local copy: should the provider answer inside requestFix, a refresh started from that
    // answer could replace m_inFlightFuture before the return.
    const QFuture<Fix> future = m_inFlightFuture;
    provider().requestFix([this, userId](std::optional<TrackedLocation> fix) {
        if (fix && LocationRules::isValid(*fix)) {
            fix->source = QStringLiteral("gps");
            finishRefresh(userId, fix);
            return;
        }
        m_ip->locate([this, userId](std::optional<TrackedLocation> ip) { finishRefresh(userId, ip); });
    });
    return future;
}

void LocationTracker::finishRefresh(qint64 userId, std::optional<TrackedLocation> location)
{
    if (location && LocationRules::isValid(*location))
        saveLocation(userId, *location);
    else
        loadStored(userId);
    // The promise is moved out before it is completed, so code that reacts to the result and asks
    // for another refresh starts a new one and does not join this finished one. The result is
    // m_current: a location that loadStored found goes to m_lastKnown and does not appear in it.
    const std::shared_ptr<QPromise<Fix>> promise = std::move(m_inFlight);
    m_inFlight.reset();
    if (promise) {
        promise->addResult(m_current);
        promise->finish();
    }
}

void LocationTracker::loadStored(qint64 userId)
{
    // saveLocation fills m_lastKnown as well, so this also keeps an older database row from
    // replacing a newer location of the same user.
    if (m_lastKnown && m_lastKnown->second == userId)
        return;
    m_lastKnown.reset();
    try {
        const SqlRows rows = QueryBuilder::table("users")
                                 .select("latitude", "longitude", "location_accuracy", "location_source")
                                 .where("id", userId)
                                 .first();
        if (rows.isEmpty() || rows.first().isNull("latitude") || rows.first().isNull("longitude"))
            return;
        const SqlRow &row = rows.first();
        TrackedLocation stored{row.toDouble("latitude"), row.toDouble("longitude"), std::nullopt,
                               row.text("location_source")};
        if (!row.isNull("location_accuracy"))
            stored.accuracy = row.toDouble("location_accuracy");
        if (LocationRules::isValid(stored))
            m_lastKnown = std::make_pair(stored, userId);
    } catch (const std::exception &) {
    }
}

LocationTracker::Fix LocationTracker::saveLocation(qint64 userId, const TrackedLocation &location)
{
    if (!LocationRules::isValid(location))
        return m_current;
    const qint64 now = nowMs();
    // Memory is updated before the save limit is applied, so documents get the newest position
    // even when the row is not written.
    m_current = LocationFix{location, now, userId};
    m_lastKnown = std::make_pair(location, userId);
    const double moved = LocationRules::distanceMetres(m_lastSaved, location);
    // Skips the write only when it is both soon and near. After 40 s and 12 m nothing is written;
    // after 40 s and 35 m, or 70 s without moving, it is. The first location has no m_lastSaved
    // and passes.
    if (m_lastSaved && now - m_lastSaveAt < LocationRules::kMinSaveIntervalMs && moved < LocationRules::kMinMoveMetres)
        return m_current;
    try {
        QueryBuilder::table("users").where("id", userId).update(
            {{"latitude", location.latitude},
             {"longitude", location.longitude},
             {"location_accuracy", location.accuracy ? QVariant(*location.accuracy) : QVariant()},
             {"location_source", location.source.isEmpty() ? QVariant() : QVariant(location.source)},
             {"location_updated_at", stamp::nowLocal()}});
    } catch (const std::exception &) {
        // Returns before the save time is set, so the next position tries the write again without
        // waiting. Subscribers hear only of locations that reached the database.
        return m_current;
    }
    m_lastSaveAt = now;
    m_lastSaved = location;
    const LocationFix fix = *m_current;
    // Loops over copies of the fix and the list, so a subscriber may unsubscribe or stop tracking
    // while it is being called.
    for (const Subscriber &subscriber : QList<Subscriber>(m_subscribers.values())) {
        try {
            subscriber(fix);
        } catch (...) {
            // A failing subscriber never stops the others.
        }
    }
    return m_current;
}

DocumentLocation LocationTracker::currentDocumentLocation() const
{
    if (!applies())
        return {};
    const qint64 userId = representativeId();
    std::optional<TrackedLocation> location;
    // Both sources carry the user they belong to, so one representative's location is not stamped
    // on another's document.
    if (m_current && m_current->userId == userId)
        location = m_current->location;
    else if (m_lastKnown && m_lastKnown->second == userId)
        location = m_lastKnown->first;
    if (!location || !LocationRules::isValid(*location))
        return {};
    return {location->latitude, location->longitude, location->accuracy ? QVariant(*location->accuracy) : QVariant(),
            location->source.isEmpty() ? QVariant() : QVariant(location->source)};
}

std::function<void()> LocationTracker::onLocationUpdate(Subscriber subscriber)
{
    const int key = m_nextSubscriber++;
    m_subscribers.insert(key, std::move(subscriber));
    // The returned function may outlive the tracker; the guarded pointer then makes it do nothing.
    // Calling it twice is harmless too, since the key is not handed out again.
    QPointer<LocationTracker> self(this);
    return [self, key] {
        if (self)
            self->m_subscribers.remove(key);
    };
}

SqlRows LocationTracker::listRepresentativeLocations()
{
    SqlRows rows = QueryBuilder::table("users")
                       .select("id", "name", "username", "mobile", "is_active", "latitude", "longitude",
                               "location_accuracy", "location_source", "location_updated_at")
                       .where("type", "representative")
                       .get();
    SqlRows valid;
    for (const SqlRow &row : rows)
        if (!row.isNull("latitude") && !row.isNull("longitude") &&
            LocationRules::isValidCoordinates(row.toDouble("latitude"), row.toDouble("longitude")))
            valid.append(row);
    // Rows without an update time go last. The others compare as text, which is latest first as
    // long as the stamps share one year-first layout; equal stamps keep the query's order.
    std::stable_sort(valid.begin(), valid.end(), [](const SqlRow &a, const SqlRow &b) {
        const QString x = a.text("location_updated_at"), y = b.text("location_updated_at");
        if (x.isEmpty() != y.isEmpty())
            return y.isEmpty();
        return x > y;
    });
    return valid;
}
