#pragma once

#include <QPointF>

// The projection of the tile maps: 256 px square tiles, 2^zoom of them a side, latitudes
// cut at the square's edge (about 85.05 degrees).
class WebMercator
{
public:
    static constexpr int TileSize = 256;

    // The world pixel of a coordinate at a zoom, and back (x, y -> latitude, longitude).
    static QPointF project(double latitude, double longitude, int zoom);
    static QPointF unproject(const QPointF &pixel, int zoom);
};
