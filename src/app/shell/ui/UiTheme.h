#pragma once

#include <QColor>
#include <QString>

// The colours that painted widgets of the kit (tags, switches, the table's name buttons,
// toasts) read at paint time. The theme manager sets them whenever the accent colour or
// the mode changes; style sheets cover everything else.
struct UiColors
{
    QColor primary{0x3b, 0x82, 0xf6};
    QColor primaryText{Qt::white};
    QColor surface{Qt::white};        // cards, dialogs, table
    QColor ground{0xf4, 0xf4, 0xf5};  // page background
    QColor border{0xe4, 0xe4, 0xe7};
    QColor text{0x18, 0x18, 0x1b};
    QColor muted{0x71, 0x71, 0x7a};
    QColor hover{0xf4, 0xf4, 0xf5};
    QColor success{0x22, 0xc5, 0x5e};
    QColor info{0x0e, 0xa5, 0xe9};
    QColor warn{0xf5, 0x9e, 0x0b};
    QColor danger{0xef, 0x44, 0x44};
    bool dark = false;
    int radius = 8;
};

class UiTheme
{
public:
    static const UiColors &colors();
    static void setColors(const UiColors &colors);
    // `color` mixed with the surface: a soft background for tags and badges.
    static QColor soft(const QColor &color, double strength = 0.14);
};
