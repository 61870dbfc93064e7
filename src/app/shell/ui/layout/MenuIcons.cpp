/*
 * Draws menu icons by name in a requested colour and size. A request for an icon goes through
 * pixmap, which answers from a cache shared by the whole process or calls draw on a miss. Drawing
 * looks first in the table of vector shapes here, then in KitIcons, and falls back to a small dot,
 * so an unknown name still gives a picture. Since the cache and the pixmaps belong to the GUI,
 * calls must come from the GUI thread.
 */
#include "app/shell/ui/layout/MenuIcons.h"

#include "app/shell/ui/KitIcons.h"

#include <QHash>

namespace {

// Reduces a name to the key used in the table and in KitIcons: outer spaces go, then a leading "pi
// pi-" of six characters. Thus " pi pi-home " and "home" both give "home". The comparison is
// case-sensitive, and a name without the prefix is kept as it is after trimming.
QString bare(const QString &name)
{
    QString key = name.trimmed();
    if (key.startsWith(QLatin1String("pi pi-")))
        key = key.mid(6);
    return key;
}

// 24 x 24 stroke paths.
const QHash<QString, QString> &paths()
{
    // Built on the first call and shared, unchanged, by all later ones. Keys must be in the bare
    // form, without the "pi pi-" prefix, or no lookup will find them. The values are SVG fragments
    // without an outer svg element, colour or stroke width; colour and size are handed over when
    // drawing. Coordinates must stay within 0 to 24 to be inside the grid. Should a key be entered
    // twice, the later entry replaces the earlier one.
    static const QHash<QString, QString> table = {
        {"home", R"(<path d="M3 11l9-7 9 7"/><path d="M5 10v10h5v-6h4v6h5V10"/>)"},
        {"lock", R"(<rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 8 0v4"/>)"},
        {"users", R"(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20a6.5 6.5 0 0 1 13 0"/><path d="M16 4.8a3.5 3.5 0 0 1 0 6.4M18.5 14a6.5 6.5 0 0 1 3 6"/>)"},
        {"user", R"(<circle cx="12" cy="8" r="4"/><path d="M4.5 21a7.5 7.5 0 0 1 15 0"/>)"},
        {"map-marker", R"(<path d="M12 21s-7-6.2-7-11.5a7 7 0 0 1 14 0C19 14.8 12 21 12 21z"/><circle cx="12" cy="9.5" r="2.5"/>)"},
        {"megaphone", R"(<path d="M3 10v4h4l8 5V5L7 10z"/><path d="M18.5 9a4 4 0 0 1 0 6"/>)"},
        {"briefcase", R"(<rect x="3" y="7" width="18" height="13" rx="2"/><path d="M9 7V5h6v2M3 13h18"/>)"},
        {"truck", R"(<path d="M2 6h11v10H2zM13 10h4l4 3.5V16h-8"/><circle cx="6" cy="17.5" r="1.8"/><circle cx="17" cy="17.5" r="1.8"/>)"},
        {"box", R"(<path d="M12 3l8.5 4.5v9L12 21l-8.5-4.5v-9z"/><path d="M3.5 7.5L12 12l8.5-4.5M12 12v9"/>)"},
        {"tag", R"(<path d="M3 12V4h8l10 10-8 8z"/><circle cx="7.5" cy="8.5" r="1.3"/>)"},
        {"tags", R"(<path d="M2.5 11V4h7l9 9-7 7z"/><path d="M13 4h2l8 8.5-6.5 6.5"/><circle cx="6.5" cy="8" r="1.2"/>)"},
        {"gift", R"(<rect x="3.5" y="8" width="17" height="4" rx="1"/><path d="M5 12v9h14v-9M12 8v13"/><path d="M12 8c-2.5 0-5-1-5-3s3-1.5 5 3c2-4.5 5-5 5-3s-2.5 3-5 3z"/>)"},
        {"book", R"(<path d="M4 4.5h6a2 2 0 0 1 2 2V20a2 2 0 0 0-2-2H4zM20 4.5h-6a2 2 0 0 0-2 2V20a2 2 0 0 1 2-2h6z"/>)"},
        {"sitemap", R"(<rect x="9" y="3" width="6" height="5" rx="1"/><rect x="2.5" y="16" width="6" height="5" rx="1"/><rect x="15.5" y="16" width="6" height="5" rx="1"/><path d="M12 8v4M5.5 16v-4h13v4"/>)"},
        {"database", R"(<ellipse cx="12" cy="5.5" rx="7.5" ry="2.8"/><path d="M4.5 5.5v13c0 1.5 3.4 2.8 7.5 2.8s7.5-1.3 7.5-2.8v-13M4.5 12c0 1.5 3.4 2.8 7.5 2.8s7.5-1.3 7.5-2.8"/>)"},
        {"bookmark", R"(<path d="M6 3h12v18l-6-4.5L6 21z"/>)"},
        {"sliders-h", R"(<path d="M3 6h10M17 6h4M3 12h4M11 12h10M3 18h12M19 18h2"/><circle cx="15" cy="6" r="2"/><circle cx="9" cy="12" r="2"/><circle cx="17" cy="18" r="2"/>)"},
        {"plus-circle", R"(<circle cx="12" cy="12" r="9"/><path d="M12 8v8M8 12h8"/>)"},
        {"calendar-clock", R"(<path d="M11 20H4V6h16v5M4 10h16M8 3v5M16 3v5"/><circle cx="17" cy="17" r="4"/><path d="M17 15v2l1.3 1.3"/>)"},
        {"calendar-times", R"(<path d="M4 6h16v14H4zM4 10h16M8 3v5M16 3v5M10 13l4 4M14 13l-4 4"/>)"},
        {"table", R"(<rect x="3" y="4" width="18" height="16" rx="2"/><path d="M3 10h18M3 15h18M9 10v10M15 10v10"/>)"},
        {"shield", R"(<path d="M12 3l8 3v6c0 4.5-3.4 8-8 9-4.6-1-8-4.5-8-9V6z"/><path d="M8.5 12l2.5 2.5 4.5-5"/>)"},
        {"shopping-cart", R"(<path d="M2 3h3l2.5 12h11l2-8H6.2"/><circle cx="9" cy="19.5" r="1.5"/><circle cx="17" cy="19.5" r="1.5"/>)"},
        {"shopping-bag", R"(<path d="M5 7h14l-1 14H6z"/><path d="M9 10V6a3 3 0 0 1 6 0v4"/>)"},
        {"wallet", R"(<path d="M4 6.5A2.5 2.5 0 0 1 6.5 4H18v4"/><rect x="3.5" y="8" width="17" height="12" rx="2"/><path d="M16 14h2"/>)"},
        {"money-bill", R"(<rect x="2.5" y="6" width="19" height="12" rx="2"/><circle cx="12" cy="12" r="2.8"/><path d="M6 9.5v5M18 9.5v5"/>)"},
        {"arrow-right-arrow-left", R"(<path d="M4 8h15M15 4l4 4-4 4M20 16H5M9 12l-4 4 4 4"/>)"},
        {"credit-card", R"(<rect x="2.5" y="5" width="19" height="14" rx="2"/><path d="M2.5 10h19M6 15h4"/>)"},
        {"sparkles", R"(<path d="M10 3l1.8 5.2L17 10l-5.2 1.8L10 17l-1.8-5.2L3 10l5.2-1.8z"/><path d="M18 14l.9 2.1L21 17l-2.1.9L18 20l-.9-2.1L15 17l2.1-.9z"/>)"},
        {"receipt", R"(<path d="M5 3h14v18l-2.5-1.5L14 21l-2-1.5L10 21l-2.5-1.5L5 21z"/><path d="M8.5 8h7M8.5 12h7M8.5 16h4"/>)"},
        {"clock", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3.5 2"/>)"},
        {"replay", R"(<path d="M4 12a8 8 0 1 0 2.5-5.8"/><path d="M4 3.5V8h4.5"/><path d="M10.5 9.5v5l4-2.5z"/>)"},
        {"undo", R"(<path d="M9 14L4 9l5-5"/><path d="M4 9h11a5 5 0 0 1 0 10h-3"/>)"},
        {"reply", R"(<path d="M10 8L4 13l6 5"/><path d="M4 13h9a7 7 0 0 1 7 7"/>)"},
        {"chart-bar", R"(<path d="M4 20h16M7 16v-5M12 16V6M17 16v-8"/>)"},
        {"chart-line", R"(<path d="M3 20h18M4 16l5-6 4 3 7-8"/>)"},
        {"percentage", R"(<path d="M19 5L5 19"/><circle cx="7" cy="7" r="2.5"/><circle cx="17" cy="17" r="2.5"/>)"},
        {"file-edit", R"(<path d="M13 3H6v18h6M13 3l5 5v3M13 3v5h5"/><path d="M14 21l.6-3 5-5a1.4 1.4 0 0 1 2 2l-5 5z"/>)"},
        {"calculator", R"(<rect x="5" y="3" width="14" height="18" rx="2"/><path d="M8 7h8M8.5 12h.5M12 12h.5M15.5 12h.5M8.5 16h.5M12 16h.5M15.5 16h.5"/>)"},
        {"whatsapp", R"(<path d="M4 20l1.3-3.8A8.5 8.5 0 1 1 8 19z"/><path d="M9 8.5c0 3.5 2.5 6.5 6 6.5l1-1.5-2-1-1 1c-1 0-2.5-1.5-2.5-2.5l1-1-1-2z"/>)"},
        {"sign-out", R"(<path d="M10 4H5v16h5"/><path d="M14 8l4 4-4 4M18 12H9"/>)"},
        {"key", R"(<circle cx="8" cy="15" r="4"/><path d="M11 12l9-9M16 7l3 3M14 9l2 2"/>)"},
        {"angle-double-left", R"(<path d="M11 6l-6 6 6 6M18 6l-6 6 6 6"/>)"},
        {"angle-double-right", R"(<path d="M13 6l6 6-6 6M6 6l6 6-6 6"/>)"},
        {"angle-left", R"(<path d="M15 6l-6 6 6 6"/>)"},
        {"angle-right", R"(<path d="M9 6l6 6-6 6"/>)"},
        {"angle-down", R"(<path d="M6 9l6 6 6-6"/>)"},
        {"keyboard", R"(<rect x="2.5" y="6" width="19" height="12" rx="2"/><path d="M6 10h.5M9.5 10h.5M13 10h.5M16.5 10h1M6 14h1.5M10 14h4M16.5 14h1.5"/>)"},
        {"qrcode", R"(<rect x="3.5" y="3.5" width="6.5" height="6.5" rx="1"/><rect x="14" y="3.5" width="6.5" height="6.5" rx="1"/><rect x="3.5" y="14" width="6.5" height="6.5" rx="1"/><path d="M14 14h2.5v2.5H14zM18 18h2.5v2.5H18zM14 20.5h1M20.5 14v1"/>)"},
        {"user-plus", R"(<circle cx="10" cy="8" r="4"/><path d="M3 21a7 7 0 0 1 14 0"/><path d="M19 8v6M16 11h6"/>)"},
        {"pause", R"(<rect x="6" y="4.5" width="4" height="15" rx="1"/><rect x="14" y="4.5" width="4" height="15" rx="1"/>)"},
        {"list", R"(<path d="M9 6h11M9 12h11M9 18h11"/><circle cx="4.5" cy="6" r="1"/><circle cx="4.5" cy="12" r="1"/><circle cx="4.5" cy="18" r="1"/>)"},
        {"th-large", R"(<rect x="4" y="4" width="7" height="7" rx="1.5"/><rect x="13" y="4" width="7" height="7" rx="1.5"/><rect x="4" y="13" width="7" height="7" rx="1.5"/><rect x="13" y="13" width="7" height="7" rx="1.5"/>)"},
    };
    return table;
}

} // namespace

// Tells whether a real drawing exists in either source. It does not predict a failure of pixmap or
// icon, which give the dot for a name that is refused here, so a caller that wants no dot has to
// ask first.
bool MenuIcons::has(const QString &name)
{
    const QString key = bare(name);
    return paths().contains(key) || KitIcons::has(key);
}

QPixmap MenuIcons::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    // Every page builds its frame anew; drawn icons are kept for the next one.
    static QHash<QString, QPixmap> cache;
    // Everything that changes the picture must be part of the key, or one request would receive
    // another's drawing. "home" in opaque #336699 at size 20 and ratio 2 gives
    // "home|#ff336699|20|2". The alpha digits keep the faded icon of a disabled MenuButton apart
    // from the full one. The name goes in unreduced, so "pi pi-home" and "home" hold separate
    // entries with the same picture.
    const QString cacheKey = QStringLiteral("%1|%2|%3|%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(devicePixelRatio);
    if (const auto it = cache.constFind(cacheKey); it != cache.constEnd())
        return it.value();
    const QPixmap drawn = draw(name, color, size, devicePixelRatio);
    // Entries stay until the program ends; new colours after a theme switch are added beside the
    // old ones. The dot for an unknown name is stored like any other drawing.
    cache.insert(cacheKey, drawn);
    return drawn;
}

QPixmap MenuIcons::draw(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    const QString key = bare(name);
    // The table here has precedence: KitIcons draws a name only when the table lacks it, so adding
    // a key to the table also overrides a KitIcons drawing of that name.
    if (!paths().contains(key) && KitIcons::has(key))
        return KitIcons::pixmap(key, color, size, devicePixelRatio);
    // Reached for a name in the table, or for one in neither source; the default value then
    // supplies a dot of radius 2.5 at the centre of the grid.
    return KitIcons::fromPath(paths().value(key, QStringLiteral(R"(<circle cx="12" cy="12" r="2.5"/>)")), color, size,
                              devicePixelRatio, 1.8);
}

// Gives the icon one pixmap for ratio 1 and one for ratio 2, so that QIcon has a source for both
// plain and high-density screens. Both come through the cache, which makes rebuilding a menu in
// the same colours cheap. The colour is fixed in the pixmaps: an entry that becomes active needs a
// new icon.
QIcon MenuIcons::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size, 1.0));
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}
