/*
 * Draws the offer screens' line icons from SVG fragments held in a table here. A name is looked up
 * in that table first and passed on to KitIcons when it is missing, and the icon and existence
 * checks follow the same two steps.
 */
#include "app/offers/ui/OfferIcons.h"

#include "app/shell/ui/KitIcons.h"

#include <QHash>

namespace {

const QHash<QString, QString> &paths()
{
    // Built once, on the first call, and shared by later look-ups; callers get a const reference
    // and must not change it.
    static const QHash<QString, QString> icons{
        {"percentage", R"(<path d="M19 5L5 19"/><circle cx="7" cy="7" r="2.5"/><circle cx="17" cy="17" r="2.5"/>)"},
        {"minus-circle", R"(<circle cx="12" cy="12" r="9"/><path d="M8 12h8"/>)"},
        {"tag", R"(<path d="M3 12V4h8l10 10-8 8z"/><circle cx="7.5" cy="8.5" r="1.5"/>)"},
        {"chart-bar", R"(<path d="M4 20h16M6 20v-6M11 20V9M16 20V4"/>)"},
        {"gift", R"(<path d="M4 10h16v4H4zM5 14h14v7H5zM12 10v11"/><path d="M12 10c-3 0-5-1.5-5-3.5S9.5 4 12 10c2.5-6 5-5.5 5-3.5S15 10 12 10z"/>)"},
        {"arrows-swap", R"(<path d="M4 8h14M14 4l4 4-4 4M20 16H6M10 12l-4 4 4 4"/>)"},
        {"box", R"(<path d="M3 7l9-4 9 4v10l-9 4-9-4z"/><path d="M3 7l9 4 9-4M12 11v10"/>)"},
        {"grid", R"(<path d="M4 4h7v7H4zM13 4h7v7h-7zM4 13h7v7H4zM13 13h7v7h-7z"/>)"},
        {"wallet", R"(<path d="M4 6h14a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H4z"/><path d="M4 6V5a1 1 0 0 1 1-1h11v2M15 13h2"/>)"},
        {"ticket", R"(<path d="M3 8V5h18v3a3 3 0 0 0 0 6v3H3v-3a3 3 0 0 0 0-6z"/><path d="M13 5v2M13 11v2M13 17v2"/>)"},
        {"assign", R"(<path d="M3 12V4h8l10 10-8 8z"/><path d="M7 8h.01M14 3h7v7"/>)"},
    };
    return icons;
}

} // namespace

QPixmap OfferIcons::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    const auto found = paths().constFind(name);
    // The own table wins, so a name present in both sets is drawn from here.
    if (found == paths().constEnd())
        return KitIcons::pixmap(name, color, size, devicePixelRatio);
    return KitIcons::fromPath(*found, color, size, devicePixelRatio);
}

QIcon OfferIcons::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    // Two renderings, for ratios 1.0 and 2.0, let QIcon pick a sharp one on high-density screens.
    icon.addPixmap(pixmap(name, color, size, 1.0));
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}

bool OfferIcons::has(const QString &name)
{
    return paths().contains(name) || KitIcons::has(name);
}
