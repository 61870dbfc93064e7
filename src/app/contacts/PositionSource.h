#pragma once

#include <QDateTime>

#include <functional>
#include <optional>

class QObject;

// The device's position service as QtPositionProvider drives it. Qt Positioning lives behind
// this in the positioning plugin (contacts/positioning/), loaded when location tracking
// first starts, not when the program starts. Header-only: the plugin and the program share
// nothing but this.
class PositionSource
{
public:
    struct Position
    {
        double latitude = 0;
        double longitude = 0;
        std::optional<double> accuracy; // horizontal, in metres
        QDateTime timestamp;
    };

    // Set before asking; called on the source's thread.
    std::function<void(const Position &)> positioned;
    std::function<void()> failed;

    virtual ~PositionSource() = default;
    // The last position, satellite fixes only; none when there is no valid one.
    virtual std::optional<Position> lastKnown() const = 0;
    virtual void requestUpdate(int timeoutMs) = 0;
    virtual void startUpdates(int intervalMs) = 0;
    virtual void stopUpdates() = 0;
};

// What the plugin exports, under the name below: a source over `qtSource` (a
// QGeoPositionInfoSource, owned from then on) or, given null, over the platform's default;
// null when the platform has none.
using PositionSourceFactory = PositionSource *(*)(QObject *qtSource);
inline constexpr const char *kPositionSourceFactory = "quvenda_create_position_source";
