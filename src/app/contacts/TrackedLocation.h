#pragma once

#include <QString>

#include <optional>

// A position: coordinates, accuracy in metres when known, and its source ("gps", "ip",
// "manual"; empty when unknown).
struct TrackedLocation
{
    double latitude = 0;
    double longitude = 0;
    std::optional<double> accuracy;
    QString source;
};

// A location the tracker holds, with the clock's milliseconds it was taken at and the user
// it belongs to.
struct LocationFix
{
    TrackedLocation location;
    qint64 at = 0;
    qint64 userId = 0;
};
