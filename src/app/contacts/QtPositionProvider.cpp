#include "app/contacts/QtPositionProvider.h"

#include "app/contacts/LocationRules.h"
#include "app/core/Clock.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

QtPositionProvider::QtPositionProvider(QGeoPositionInfoSource *source, QObject *parent) : QObject(parent)
{
    m_source = source ? source : QGeoPositionInfoSource::createDefaultSource(this);
    if (m_source) {
        if (!m_source->parent())
            m_source->setParent(this);
        // High accuracy: satellites first, whatever else the device offers after them.
        m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
            if (m_pending)
                answer(fromInfo(info));
            if (m_watch)
                m_watch(fromInfo(info));
        });
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error) {
            if (m_pending)
                answer(std::nullopt);
        });
    }
    m_guard = new QTimer(this);
    m_guard->setSingleShot(true);
    connect(m_guard, &QTimer::timeout, this, [this] { answer(std::nullopt); });
}

QtPositionProvider::~QtPositionProvider() = default;

TrackedLocation QtPositionProvider::fromInfo(const QGeoPositionInfo &info)
{
    TrackedLocation location;
    location.latitude = info.coordinate().latitude();
    location.longitude = info.coordinate().longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        location.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    location.source = QStringLiteral("gps");
    return location;
}

void QtPositionProvider::answer(std::optional<TrackedLocation> location)
{
    m_guard->stop();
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
    const QGeoPositionInfo last = m_source->lastKnownPosition(true);
    if (last.isValid() && last.timestamp().msecsTo(Clock::current().now()) < LocationRules::kMaximumAgeMs) {
        done(fromInfo(last));
        return;
    }
    m_pending = std::move(done);
    m_guard->start(LocationRules::kDeviceGuardMs);
    m_source->requestUpdate(LocationRules::kDeviceTimeoutMs);
}

bool QtPositionProvider::startWatch(WatchCallback onPosition)
{
    if (!m_source)
        return false;
    m_watch = std::move(onPosition);
    m_source->setUpdateInterval(LocationRules::kWatchTimeoutMs / 4);
    m_source->startUpdates();
    return true;
}

void QtPositionProvider::stopWatch()
{
    m_watch = nullptr;
    if (m_source)
        m_source->stopUpdates();
}
