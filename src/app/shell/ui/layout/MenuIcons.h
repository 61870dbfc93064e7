#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Line icons of the navigation menus, drawn from inline SVG paths in any colour. Names are
// the menu's icon classes ("pi pi-home" or "home"); names the kit already draws come from
// KitIcons; an unknown name draws a small dot.
class MenuIcons
{
public:
    static QIcon icon(const QString &name, const QColor &color, int size = 18);
    static QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static bool has(const QString &name);

private:
    static QPixmap draw(const QString &name, const QColor &color, int size, qreal devicePixelRatio);
};
