#pragma once

#include "app/contacts/TrackedLocation.h"

#include <functional>
#include <optional>

// The device's position service as the tracker sees it: one request for a fix (answered
// once, with none on an error or when the service stays silent) and a watch. Qt
// Positioning's default source in the program; tests give fakes.
class PositionProvider
{
public:
    using FixCallback = std::function<void(std::optional<TrackedLocation>)>;
    using WatchCallback = std::function<void(const TrackedLocation &)>;

    virtual ~PositionProvider() = default;
    // Whether the device offers a position service at all.
    virtual bool available() const = 0;
    virtual void requestFix(FixCallback done) = 0;
    virtual bool startWatch(WatchCallback onPosition) = 0;
    virtual void stopWatch() = 0;
};
