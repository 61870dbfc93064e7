/*
 * Turns named SVG path bodies into pixmaps and icons in a given colour. A name is looked up in one
 * static table, its body is wrapped in an SVG document that carries the stroke colour and width,
 * and the result is rendered to a transparent pixmap. Callers with a path of their own enter at
 * fromPath and skip the table. The colour is fixed when the pixmap is made, so an icon has to be
 * made again after a theme change.
 */
#include "app/shell/ui/KitIcons.h"

#include "app/shell/ui/UiTheme.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// 24 x 24 stroke paths.
const QHash<QString, QString> &paths()
{
    // Built once, on first use. A body holds only the inner elements, in 24 x 24 coordinates and
    // without a colour, as fromPath adds the rest. A parenthesis followed directly by a double
    // quote ends the raw string, so an attribute like transform="rotate(45)" needs a custom
    // delimiter.
    static const QHash<QString, QString> table = {
        {"search", R"(<circle cx="11" cy="11" r="7"/><path d="M20 20l-4.2-4.2"/>)"},
        {"camera", R"(<path d="M4 8h3l2-3h6l2 3h3v11H4z"/><circle cx="12" cy="13" r="3.5"/>)"},
        {"barcode", R"(<path d="M4 5v14M7 5v14M10 5v14M14 5v14M17 5v14M20 5v14"/>)"},
        {"info-circle", R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v6M12 7.5v.5"/>)"},
        {"pencil", R"(<path d="M4 20l1-5L15.5 4.5a2.1 2.1 0 0 1 3 3L8 18z"/><path d="M13.5 6.5l3 3"/>)"},
        {"trash", R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6"/>)"},
        {"print", R"(<path d="M7 9V3h10v6M7 17H4v-7h16v7h-3"/><path d="M7 14h10v7H7z"/>)"},
        {"plus", R"(<path d="M12 5v14M5 12h14"/>)"},
        {"minus", R"(<path d="M5 12h14"/>)"},
        {"chevron-down", R"(<path d="M6 9l6 6 6-6"/>)"},
        {"chevron-left", R"(<path d="M15 6l-6 6 6 6"/>)"},
        {"chevron-right", R"(<path d="M9 6l6 6-6 6"/>)"},
        {"chevrons-left", R"(<path d="M12 6l-6 6 6 6M19 6l-6 6 6 6"/>)"},
        {"chevrons-right", R"(<path d="M12 6l6 6-6 6M5 6l6 6-6 6"/>)"},
        {"close", R"(<path d="M6 6l12 12M18 6L6 18"/>)"},
        {"check", R"(<path d="M5 12.5l4.5 4.5L19 7"/>)"},
        {"check-circle", R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.5l3 3 5-6"/>)"},
        {"times-circle", R"(<circle cx="12" cy="12" r="9"/><path d="M9 9l6 6M15 9l-6 6"/>)"},
        {"exclamation-triangle", R"(<path d="M12 4l9 16H3z"/><path d="M12 10v4M12 17v.5"/>)"},
        {"note", R"(<path d="M5 4h10l4 4v12H5z"/><path d="M15 4v4h4M8 12h8M8 16h5"/>)"},
        {"cog", R"(<circle cx="12" cy="12" r="3"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/>)"},
        {"sun", R"(<circle cx="12" cy="12" r="4"/><path d="M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"/>)"},
        {"moon", R"(<path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z"/>)"},
        {"bolt", R"(<path d="M13 2L5 14h6l-1 8 8-12h-6z"/>)"},
        {"refresh", R"(<path d="M20 11a8 8 0 0 0-14.6-4.5M4 4v4h4M4 13a8 8 0 0 0 14.6 4.5M20 20v-4h-4"/>)"},
        {"calendar", R"(<path d="M4 6h16v14H4zM4 10h16M8 3v5M16 3v5"/>)"},
        {"eye", R"(<path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/>)"},
        {"eye-slash", R"(<path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/><path d="M4 4l16 16"/>)"},
        {"image", R"(<path d="M4 5h16v14H4z"/><circle cx="9" cy="10" r="1.8"/><path d="M4 17l5-5 4 4 3-3 4 4"/>)"},
        {"upload", R"(<path d="M12 16V4M7 9l5-5 5 5M4 16v4h16v-4"/>)"},
        {"building", R"(<path d="M5 21V4h10v17M15 9h4v12M3 21h18M8 7h1M11 7h1M8 11h1M11 11h1M8 15h1M11 15h1"/>)"},
        {"globe", R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3c2.5 2.7 3.8 5.7 3.8 9s-1.3 6.3-3.8 9c-2.5-2.7-3.8-5.7-3.8-9S9.5 5.7 12 3z"/>)"},
        {"desktop", R"(<path d="M3 4h18v12H3zM8 20h8M12 16v4"/>)"},
        {"bars", R"(<path d="M4 6h16M4 12h16M4 18h16"/>)"},
        {"columns", R"(<path d="M4 4h16v16H4zM10 4v16"/>)"},
        {"ellipsis-v", R"(<circle cx="12" cy="5" r="1"/><circle cx="12" cy="12" r="1"/><circle cx="12" cy="19" r="1"/>)"},
        {"box", R"(<path d="M12 3l8.5 4.5v9L12 21l-8.5-4.5v-9z"/><path d="M3.5 7.5L12 12l8.5-4.5M12 12v9"/>)"},
        {"filter", R"(<path d="M4 5h16l-6 8v6l-4-2v-4z"/>)"},
        {"palette", R"(<path d="M12 3a9 9 0 1 0 0 18c1.2 0 1.5-.8 1.5-1.5 0-1.5-1-1.7-1-3 0-1 .8-1.5 1.8-1.5H17a4 4 0 0 0 4-4C21 6.5 17 3 12 3z"/><circle cx="7.5" cy="11" r="1"/><circle cx="10" cy="7" r="1"/><circle cx="15" cy="7.5" r="1"/>)"},
        {"language", R"(<path d="M4 5h9M8.5 3v2M6 5c.5 3 2.5 5.5 5.5 7M11 5c-.5 3-3 6-7 8M13 21l4-9 4 9M14.5 18h5"/>)"},
    };
    return table;
}

} // namespace

bool KitIcons::has(const QString &name)
{
    // The match is exact, including case. Use it to tell an unknown name apart, since pixmap()
    // reports no error for one.
    return paths().contains(name);
}

QPixmap KitIcons::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    // An unknown name gives an empty body and so a fully transparent pixmap of the requested size,
    // not a null one.
    return fromPath(paths().value(name), color, size, devicePixelRatio);
}

QPixmap KitIcons::fromPath(const QString &svgBody, const QColor &color, int size, qreal devicePixelRatio,
                           double strokeWidth)
{
    // An invalid colour, the default of icon(), means the theme's text colour at the time of the
    // call.
    const QColor stroke = color.isValid() ? color : UiTheme::colors().text;
    // The body goes in last, so that a percent sign followed by a digit in it is not taken for a
    // placeholder. name() gives the colour as #rrggbb, which drops its alpha: a half-transparent
    // colour is drawn opaque.
    const QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
                                       R"(stroke="%1" stroke-width="%2" stroke-linecap="round" )"
                                       R"(stroke-linejoin="round">%3</svg>)")
                            .arg(stroke.name())
                            .arg(strokeWidth)
                            .arg(svgBody);
    // Size is in logical pixels: 18 at a ratio of 1.5 gives 27 real ones, and 18 at 1.25 gives 22,
    // rounded down. At least one pixel is kept because a painter cannot begin on an empty pixmap.
    const int pixels = qMax(1, int(size * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    // A new pixmap has undefined content, and the strokes cover only part of it.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    // Set after painting, so that the drawing above works in real pixels; from here on a 36-pixel
    // pixmap with a ratio of 2 counts as 18 wide.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon KitIcons::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    // Two renderings, 18 and 36 pixels for the default size, let QIcon choose a sharp one on
    // normal and high-density screens.
    icon.addPixmap(pixmap(name, color, size, 1.0));
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}

QString KitIcons::actionIcon(const QString &action)
{
    static const QHash<QString, QString> icons = {
        {"SHOW", "info-circle"}, {"EDIT", "pencil"}, {"DELETE", "trash"}, {"PRINT", "print"}};
    // Case does not matter: "edit" and "EDIT" both give "pencil". Any other action gives a null
    // string, and each name returned must exist in the path table.
    return icons.value(action.toUpper());
}
