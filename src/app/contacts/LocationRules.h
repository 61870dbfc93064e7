#pragma once

#include "app/contacts/TrackedLocation.h"

#include <QHash>
#include <QString>

#include <optional>

// The tracker's constants and its pure rules: validity, distance and the coordinates' text.
class LocationRules
{
public:
    static constexpr int kDeviceTimeoutMs = 20000;
    static constexpr int kDeviceGuardMs = 21500;
    static constexpr int kMaximumAgeMs = 60000;
    static constexpr int kWatchTimeoutMs = 60000;
    static constexpr qint64 kReuseFixMs = 300000;
    static constexpr qint64 kIpCacheMs = 1800000;
    static constexpr int kCheckIntervalMs = 60000;
    static constexpr qint64 kCheckRefreshAgeMs = 600000;
    static constexpr qint64 kMinSaveIntervalMs = 60000;
    static constexpr double kMinMoveMetres = 30;
    static constexpr int kIpTimeoutMs = 6000;
    static constexpr double kIpAccuracyMetres = 25000;
    static constexpr double kEarthRadiusMetres = 6371000;

    // Source -> message key: "gps" "Device GPS", "ip" "Approximate (IP)", "manual" "Entered manually".
    static const QHash<QString, QString> &sourceLabels();
    // The translated label of a source, else "Unknown".
    static QString sourceLabel(const QString &source);

    // Both finite, not both 0, latitude in -90..90 and longitude in -180..180.
    static bool isValidCoordinates(double latitude, double longitude);
    static bool isValid(const TrackedLocation &location)
    {
        return isValidCoordinates(location.latitude, location.longitude);
    }
    // "lat, lng" with six decimals each; none when not valid.
    static std::optional<QString> formatCoordinates(double latitude, double longitude);
    // Great-circle distance in metres (haversine); infinite when either side is missing.
    static double distanceMetres(const std::optional<TrackedLocation> &a, const std::optional<TrackedLocation> &b);
};
