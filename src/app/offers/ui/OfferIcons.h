#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The line icons of the offer kinds ("percentage", "minus-circle", "tag", "chart-bar", "gift",
// "arrows-swap", "box", "grid", "wallet", "ticket") in the kit's stroke style, plus "assign"
// for the assign-products action. Unknown names fall back to the kit's own icons.
class OfferIcons
{
public:
    static QPixmap pixmap(const QString &name, const QColor &color, int size = 18, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, const QColor &color, int size = 18);
    static bool has(const QString &name);
};
