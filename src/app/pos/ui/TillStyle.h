#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The till's own look over the application sheet: panels as cards, the grid's chips, the
// cart's totals and the large payment keys; colours from the current theme.
class TillStyle
{
public:
    static QString sheet();
    static void apply(QWidget *widget);
    // Stock tag colour: red at 0 or below, amber at or below the minimum, green above.
    static QColor stockColor(double stock, double minimum);
};
