/*
 * Declares the adapter that owns a Qt position source and offers it through PositionSource.
 */
#pragma once

#include "app/contacts/PositionSource.h"

// Forward declarations are enough here and spare includers the Qt Positioning headers.
class QGeoPositionInfo;
class QGeoPositionInfoSource;

// The positioning plugin's source: a QGeoPositionInfoSource with satellite positioning
// preferred.
class QtPositionSource : public PositionSource
{
public:
    explicit QtPositionSource(QGeoPositionInfoSource *source); // owned
    ~QtPositionSource() override;

    std::optional<Position> lastKnown() const override;
    void requestUpdate(int timeoutMs) override;
    void startUpdates(int intervalMs) override;
    void stopUpdates() override;

    static Position fromInfo(const QGeoPositionInfo &info);

private:
    // Must not be null: the constructor and the methods use it unchecked.
    QGeoPositionInfoSource *m_source;
};
