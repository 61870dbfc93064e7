#pragma once

#include "app/contacts/PositionProvider.h"
#include "app/contacts/PositionSource.h"

#include <QObject>

#include <memory>

class QTimer;

// The device fix through Qt Positioning: the platform's default source (the system
// location service on Linux, the platform's own backend on Windows), satellite positioning
// preferred. A request waits 20 s for the service and gives up 1.5 s after that if the
// service has not answered; a last position younger than 60 s is taken at once. Qt
// Positioning itself is the positioning plugin's (PositionSource), loaded here.
class QtPositionProvider : public QObject, public PositionProvider
{
    Q_OBJECT
public:
    // `source` (a QGeoPositionInfoSource, owned) replaces the default one, for a recorded
    // NMEA file in tests.
    explicit QtPositionProvider(QObject *source = nullptr, QObject *parent = nullptr);
    ~QtPositionProvider() override;

    bool available() const override { return m_source != nullptr; }
    void requestFix(FixCallback done) override;
    bool startWatch(WatchCallback onPosition) override;
    void stopWatch() override;

    static TrackedLocation fromPosition(const PositionSource::Position &position);

private:
    void answer(std::optional<TrackedLocation> location);

    std::unique_ptr<PositionSource> m_source;
    QTimer *m_guard = nullptr;
    FixCallback m_pending;
    WatchCallback m_watch;
};
