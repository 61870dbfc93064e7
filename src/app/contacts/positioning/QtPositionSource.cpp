/*
 * Adapts a Qt position source to the PositionSource interface and exports the factory that builds
 * the adapter. Qt's signals become calls of `positioned` and `failed`, which are tested at each
 * signal, so they can be set after construction and cleared again later.
 */
#include "app/contacts/positioning/QtPositionSource.h"

#include <QGeoPositionInfoSource>

QtPositionSource::QtPositionSource(QGeoPositionInfoSource *source) : m_source(source)
{
    // High accuracy: satellites first, whatever else the device offers after them.
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    QObject::connect(m_source, &QGeoPositionInfoSource::positionUpdated, m_source, [this](const QGeoPositionInfo &info) {
        if (positioned)
            positioned(fromInfo(info));
    });
    QObject::connect(m_source, &QGeoPositionInfoSource::errorOccurred, m_source, [this](QGeoPositionInfoSource::Error) {
        if (failed)
            failed();
    });
}

QtPositionSource::~QtPositionSource()
{
    // Deleting the source also ends both connections, whose lambdas hold `this`.
    delete m_source;
}

PositionSource::Position QtPositionSource::fromInfo(const QGeoPositionInfo &info)
{
    Position position;
    position.latitude = info.coordinate().latitude();
    position.longitude = info.coordinate().longitude();
    // Without the attribute the accuracy stays empty, so unknown is not confused with 0 metres.
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        position.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    position.timestamp = info.timestamp();
    return position;
}

std::optional<PositionSource::Position> QtPositionSource::lastKnown() const
{
    const QGeoPositionInfo last = m_source->lastKnownPosition(true);
    if (!last.isValid())
        return std::nullopt;
    return fromInfo(last);
}

void QtPositionSource::requestUpdate(int timeoutMs)
{
    // A request that runs out of time comes back through errorOccurred, and so through `failed`.
    m_source->requestUpdate(timeoutMs);
}

void QtPositionSource::startUpdates(int intervalMs)
{
    m_source->setUpdateInterval(intervalMs);
    m_source->startUpdates();
}

void QtPositionSource::stopUpdates()
{
    m_source->stopUpdates();
}

// C linkage keeps the exported name unmangled, so it can be found by the text in
// kPositionSourceFactory.
extern "C" Q_DECL_EXPORT PositionSource *quvenda_create_position_source(QObject *qtSource)
{
    auto *source = qobject_cast<QGeoPositionInfoSource *>(qtSource);
    if (qtSource && !source) {
        // The object was handed over with the call, so one of the wrong type is deleted here.
        delete qtSource;
        return nullptr;
    }
    // Created without a parent, which leaves the adapter as its one owner.
    if (!source)
        source = QGeoPositionInfoSource::createDefaultSource(nullptr);
    if (!source)
        return nullptr;
    return new QtPositionSource(source);
}
