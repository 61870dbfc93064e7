/*
 * Converts between coordinates and world pixels, with x growing eastward and y southward from the
 * top left corner.
 */
#include "app/contacts/WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QPointF WebMercator::project(double latitude, double longitude, int zoom)
{
    const double size = TileSize * std::pow(2.0, zoom);
    // The clamp keeps the tangent and 1/cos finite near the poles.
    const double lat = std::clamp(latitude, -85.05112878, 85.05112878) * std::numbers::pi / 180;
    const double x = (longitude + 180) / 360 * size;
    // At zoom 0 the side is 256, so latitude 0 and longitude 0 land on (128, 128).
    const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / std::numbers::pi) / 2 * size;
    return {x, y};
}

QPointF WebMercator::unproject(const QPointF &pixel, int zoom)
{
    const double size = TileSize * std::pow(2.0, zoom);
    const double lng = pixel.x() / size * 360 - 180;
    const double n = std::numbers::pi - 2 * std::numbers::pi * pixel.y() / size;
    const double lat = 180 / std::numbers::pi * std::atan(0.5 * (std::exp(n) - std::exp(-n)));
    return {lat, lng};
}
