#pragma once

#include <QColor>
#include <QMap>
#include <QString>

// The colours of one theme preset, accent colour and mode: the accent's eleven shades
// (50 ... 950), the surface scale of the preset, and what widgets need from them.
struct ThemePalette
{
    QString theme;       // aura, material, lara, nora
    QString colorName;   // blue, indigo, emerald, fuchsia, purple, yellow
    bool dark = false;
    QMap<int, QColor> accent;    // 50, 100, ..., 900, 950
    QMap<int, QColor> surface;   // 0, 50, 100, ..., 950
    int radius = 8;

    QColor primary() const;
    QColor primaryHover() const;
    QColor primaryText() const;
    QColor ground() const;       // the page background
    QColor card() const;         // cards, dialogs, the table
    QColor border() const;
    QColor text() const;
    QColor muted() const;
    QColor hover() const;
    QColor inputFill() const;

    static ThemePalette make(const QString &theme, const QString &colorName, bool dark);
    static QMap<int, QColor> accentShades(const QString &colorName);
    // The shades every accent has, in order.
    static const QList<int> &shadeSteps();
};
