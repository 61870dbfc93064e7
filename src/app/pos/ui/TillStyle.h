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
    // `text` read in the page's direction. Amounts end in the shop's currency, often Arabic
    // letters, which would otherwise turn an English label right to left (and its alignment
    // with it); each line break starts a paragraph of its own.
    static QString inPageDirection(const QString &text);
    // `text` as one run in the page's direction inside a longer text: digits after an amount
    // in a right-to-left currency (ج.م) are not drawn into the currency's run.
    static QString isolated(const QString &text);
};
