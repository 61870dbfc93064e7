#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Line icons drawn from small inline SVG paths in any colour, so that every icon follows
// the theme without shipping image files. Names follow the row-action and field needs
// ("search", "camera", "info-circle", "pencil", "trash", "print", ...).
class KitIcons
{
public:
    static QIcon icon(const QString &name, const QColor &color = {}, int size = 18);
    static QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static bool has(const QString &name);
    // Renders any 24 x 24 stroke path body (for screens with icons of their own).
    static QPixmap fromPath(const QString &svgBody, const QColor &color, int size, qreal devicePixelRatio = 1.0,
                            double strokeWidth = 1.9);
    // The icon of a row action: SHOW, EDIT, DELETE, PRINT.
    static QString actionIcon(const QString &action);
};
