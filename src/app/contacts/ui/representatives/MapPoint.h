#pragma once

#include <QString>
#include <QVariant>

// One labelled point of a map; the colour is a "#rrggbb" text (empty: by its id or label).
struct MapPoint
{
    QVariant id;
    double latitude = 0;
    double longitude = 0;
    QString label;
    QString sublabel;
    QString color;
    bool muted = false;
};
