/*
 * Serves single fixes and a running watch from one source object that the positioning plugin
 * creates. A request is answered at once from a recent last position, or else waits in m_pending
 * until a position, a failure or the guard timer leads to answer(), which hands the callback its
 * result once. The watch shares the same source, so one position can serve both, the waiting
 * request first.
 */
#include "app/contacts/QtPositionProvider.h"

#include "app/contacts/LocationRules.h"
#include "app/core/Clock.h"

#include "host/config/PluginLibrary.h"

#include <QDebug>
#include <QTimer>

QtPositionProvider::QtPositionProvider(QObject *source, QObject *parent) : QObject(parent)
{
    auto create = reinterpret_cast<PositionSourceFactory>(
        PluginLibrary::resolve(QStringLiteral("quvenda_positioning"), kPositionSourceFactory));
    if (create) {
        m_source.reset(create(source));
    } else {
        qWarning().noquote() << "[location]" << PluginLibrary::lastError();
        // Ownership of `source` came with the call, and without a factory to pass it on to it has
        // to be deleted here.
        delete source;
    }
    if (m_source) {
        m_source->positioned = [this](const PositionSource::Position &position) {
            // A running watch brings positions nobody requested, so m_pending is tested before
            // answering.
            if (m_pending)
                answer(fromPosition(position));
            if (m_watch)
                m_watch(fromPosition(position));
        };
        m_source->failed = [this] {
            if (m_pending)
                answer(std::nullopt);
        };
    }
    m_guard = new QTimer(this);
    m_guard->setSingleShot(true);
    connect(m_guard, &QTimer::timeout, this, [this] { answer(std::nullopt); });
}

QtPositionProvider::~QtPositionProvider()
{
    if (m_source) { // the source's last signals must not reach a provider being destroyed
        m_source->positioned = nullptr;
        m_source->failed = nullptr;
    }
}

TrackedLocation QtPositionProvider::fromPosition(const PositionSource::Position &position)
{
    TrackedLocation location;
    location.latitude = position.latitude;
    location.longitude = position.longitude;
    location.accuracy = position.accuracy;
    location.source = QStringLiteral("gps");
    return location;
}

void QtPositionProvider::answer(std::optional<TrackedLocation> location)
{
    m_guard->stop();
    // The callback is moved out and the slot cleared before the call, so a callback that asks for
    // another fix finds the slot free.
    FixCallback done = std::move(m_pending);
    m_pending = nullptr;
    if (done)
        done(std::move(location));
}

void QtPositionProvider::requestFix(FixCallback done)
{
    if (!m_source) {
        done(std::nullopt);
        return;
    }
    if (m_pending) {
        // One request at a time: the tracker's refresh is single-flight anyway.
        done(std::nullopt);
        return;
    }
    const std::optional<PositionSource::Position> last = m_source->lastKnown();
    if (last && last->timestamp.msecsTo(Clock::current().now()) < LocationRules::kMaximumAgeMs) {
        done(fromPosition(*last));
        return;
    }
    m_pending = std::move(done);
    // The callback and the guard are in place before the source is asked, so an answer given
    // inside requestUpdate finds the request and stops the timer.
    m_guard->start(LocationRules::kDeviceGuardMs);
    m_source->requestUpdate(LocationRules::kDeviceTimeoutMs);
}

bool QtPositionProvider::startWatch(WatchCallback onPosition)
{
    if (!m_source)
        return false;
    m_watch = std::move(onPosition);
    m_source->startUpdates(LocationRules::kWatchTimeoutMs / 4);
    return true;
}

void QtPositionProvider::stopWatch()
{
    // Cleared first, so a position delivered while the source stops no longer reaches the watcher.
    m_watch = nullptr;
    if (m_source)
        m_source->stopUpdates();
}
