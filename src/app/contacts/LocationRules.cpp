/*
 * Holds the shared checks and calculations for positions: which coordinates count, how they and
 * their source are shown, and how far apart two positions lie. Formatting relies on the validity
 * check, while the distance takes its coordinates as given.
 */
#include "app/contacts/LocationRules.h"

#include "app/i18n/Translator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

const QHash<QString, QString> &LocationRules::sourceLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("gps"), QString::fromLatin1(tr_key("Device GPS"))},
        {QStringLiteral("ip"), QString::fromLatin1(tr_key("Approximate (IP)"))},
        {QStringLiteral("manual"), QString::fromLatin1(tr_key("Entered manually"))},
    };
    return labels;
}

QString LocationRules::sourceLabel(const QString &source)
{
    const auto it = sourceLabels().constFind(source);
    // The table holds message keys, so the label is translated at each call; an unlisted source
    // reads as "Unknown".
    return t(it == sourceLabels().constEnd() ? QStringLiteral("Unknown") : *it);
}

bool LocationRules::isValidCoordinates(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return false;
    // Exactly 0, 0 counts as no position, though either coordinate may be 0 alone.
    if (latitude == 0 && longitude == 0)
        return false;
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

std::optional<QString> LocationRules::formatCoordinates(double latitude, double longitude)
{
    if (!isValidCoordinates(latitude, longitude))
        return std::nullopt;
    // Six decimals always: 25.2 and 55.27 give "25.200000, 55.270000".
    return QString::number(latitude, 'f', 6) + QStringLiteral(", ") + QString::number(longitude, 'f', 6);
}

double LocationRules::distanceMetres(const std::optional<TrackedLocation> &a, const std::optional<TrackedLocation> &b)
{
    // A missing position is infinitely far away, so it never passes a test for being near.
    if (!a || !b)
        return std::numeric_limits<double>::infinity();
    const double rad = std::numbers::pi / 180;
    const double dLat = (b->latitude - a->latitude) * rad;
    const double dLng = (b->longitude - a->longitude) * rad;
    // The haversine formula, with angles in radians; it stays accurate for short distances.
    const double h = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(a->latitude * rad) * std::cos(b->latitude * rad) * std::pow(std::sin(dLng / 2), 2);
    // Rounding can lift the root slightly above 1 for opposite points, and asin would then give
    // NaN.
    return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}
