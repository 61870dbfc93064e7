#pragma once

#include "app/contacts/DocumentLocation.h"
#include "app/contacts/TrackedLocation.h"

#include "host/sql/SqlRow.h"

#include <QFuture>
#include <QPromise>
#include <QMap>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class HttpService;
class IpLocator;
class PageSession;
class PositionProvider;
class QTimer;

// Where the signed-in field representative is: a device fix, else an IP look-up, saved on
// the user's row (at most once a minute unless the device moved 30 m), stamped on the sales
// and returns the representative makes, and told to subscribers. Only users of type
// "representative" while `allow_representatives` is on are tracked; every failure is
// silent. Times come from Clock, so tests never sleep; the periodic check is a session
// timer that tests run by hand (runCheck).
class LocationTracker : public QObject
{
    Q_OBJECT
public:
    using Fix = std::optional<LocationFix>;
    using Subscriber = std::function<void(const LocationFix &)>;
    using ProviderFactory = std::function<std::unique_ptr<PositionProvider>()>;

    LocationTracker(PageSession &session, QObject *parent = nullptr);
    ~LocationTracker() override;

    // Process-wide seams: the device service and the HTTP part with the services' URLs.
    static void setProviderFactory(ProviderFactory factory);
    static void setIpServices(HttpService *http, const QStringList &baseUrls);

    void startLocationTracking();
    void stopLocationTracking();
    // The current fix after trying for a fresh one; none when tracking does not apply. One
    // refresh runs at a time: callers meanwhile share its result.
    QFuture<Fix> refreshRepresentativeLocation(bool force = false);
    // What to write on a document now, never waiting: the representative's fix, else the
    // stored location, else four nulls.
    DocumentLocation currentDocumentLocation() const;
    // Returns the function that removes the subscriber.
    std::function<void()> onLocationUpdate(Subscriber subscriber);

    // Representatives (active or not) with a valid stored location, latest first.
    static SqlRows listRepresentativeLocations();

    bool isTracking() const { return m_trackedUser != 0; }
    bool watching() const { return m_watching; }
    Fix currentFix() const { return m_current; }
    // One periodic check (the timer's work).
    void runCheck();
    // Saves a location for a user (the watch's and the refresh's step); the current fix.
    Fix saveLocation(qint64 userId, const TrackedLocation &location);

private:
    bool applies() const;
    qint64 representativeId() const;
    qint64 nowMs() const;
    void loadStored(qint64 userId);
    void finishRefresh(qint64 userId, std::optional<TrackedLocation> location);
    PositionProvider &provider();

    PageSession &m_session;
    std::unique_ptr<PositionProvider> m_provider;
    IpLocator *m_ip = nullptr;
    Fix m_current;
    std::optional<std::pair<TrackedLocation, qint64>> m_lastKnown;
    qint64 m_trackedUser = 0;
    bool m_watching = false;
    QTimer *m_timer = nullptr;
    std::shared_ptr<QPromise<Fix>> m_inFlight;
    QFuture<Fix> m_inFlightFuture;
    qint64 m_lastSaveAt = 0;
    std::optional<TrackedLocation> m_lastSaved;
    QMap<int, Subscriber> m_subscribers;
    int m_nextSubscriber = 0;
};
