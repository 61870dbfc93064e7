/*
 * Holds the colour tables and picks from them the shade for each role a widget has. make() settles
 * the theme and accent names through ToolStore, then copies the two matching scales into the
 * palette. The role methods only look up a shade by number and mode, so they give valid colours
 * only on a palette whose scales are filled; a missing shade yields an invalid QColor.
 */
#include "app/shell/theme/ThemePalette.h"

#include "app/shell/ToolStore.h"

#include <QHash>
#include <QStringList>

namespace {

// Pairs the list with the shade numbers by position, so the list needs 11 entries, or 12 with the
// zero shade, in rising order. With zero, the entry at index 1 is shade 50; without it, index 0
// is.
QMap<int, QColor> scale(const QStringList &hex, bool withZero = false)
{
    QMap<int, QColor> shades;
    int index = 0;
    if (withZero)
        shades.insert(0, QColor(hex.at(index++)));
    for (int step : ThemePalette::shadeSteps())
        shades.insert(step, QColor(hex.at(index++)));
    return shades;
}

const QHash<QString, QStringList> &accents()
{
    static const QHash<QString, QStringList> table = {
        {"blue", {"#eff6ff", "#dbeafe", "#bfdbfe", "#93c5fd", "#60a5fa", "#3b82f6", "#2563eb", "#1d4ed8", "#1e40af", "#1e3a8a", "#172554"}},
        {"indigo", {"#eef2ff", "#e0e7ff", "#c7d2fe", "#a5b4fc", "#818cf8", "#6366f1", "#4f46e5", "#4338ca", "#3730a3", "#312e81", "#1e1b4b"}},
        {"emerald", {"#ecfdf5", "#d1fae5", "#a7f3d0", "#6ee7b7", "#34d399", "#10b981", "#059669", "#047857", "#065f46", "#064e3b", "#022c22"}},
        {"fuchsia", {"#fdf4ff", "#fae8ff", "#f5d0fe", "#f0abfc", "#e879f9", "#d946ef", "#c026d3", "#a21caf", "#86198f", "#701a75", "#4a044e"}},
        {"purple", {"#faf5ff", "#f3e8ff", "#e9d5ff", "#d8b4fe", "#c084fc", "#a855f7", "#9333ea", "#7e22ce", "#6b21a8", "#581c87", "#3b0764"}},
        {"yellow", {"#fefce8", "#fef9c3", "#fef08a", "#fde047", "#facc15", "#eab308", "#ca8a04", "#a16207", "#854d0e", "#713f12", "#422006"}},
    };
    return table;
}

// Surface scales: aura zinc, lara slate, material gray, nora neutral.
const QHash<QString, QStringList> &surfaces()
{
    static const QHash<QString, QStringList> table = {
        {"aura", {"#ffffff", "#fafafa", "#f4f4f5", "#e4e4e7", "#d4d4d8", "#a1a1aa", "#71717a", "#52525b", "#3f3f46", "#27272a", "#18181b", "#09090b"}},
        {"lara", {"#ffffff", "#f8fafc", "#f1f5f9", "#e2e8f0", "#cbd5e1", "#94a3b8", "#64748b", "#475569", "#334155", "#1e293b", "#0f172a", "#020617"}},
        {"material", {"#ffffff", "#f9fafb", "#f3f4f6", "#e5e7eb", "#d1d5db", "#9ca3af", "#6b7280", "#4b5563", "#374151", "#1f2937", "#111827", "#030712"}},
        {"nora", {"#ffffff", "#fafafa", "#f5f5f5", "#e5e5e5", "#d4d4d4", "#a3a3a3", "#737373", "#525252", "#404040", "#262626", "#171717", "#0a0a0a"}},
    };
    return table;
}

} // namespace

const QList<int> &ThemePalette::shadeSteps()
{
    static const QList<int> steps{50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 950};
    return steps;
}

QMap<int, QColor> ThemePalette::accentShades(const QString &colorName)
{
    // The name looked up must be a key of accents(): any other gives an empty list, and scale()
    // would read past its end.
    return scale(accents().value(ToolStore::effectiveColorName(colorName)));
}

ThemePalette ThemePalette::make(const QString &theme, const QString &colorName, bool dark)
{
    ThemePalette palette;
    palette.theme = ToolStore::effectiveTheme(theme);
    palette.colorName = ToolStore::effectiveColorName(colorName);
    palette.dark = dark;
    palette.accent = accentShades(palette.colorName);
    palette.surface = scale(surfaces().value(palette.theme), true);
    static const QHash<QString, int> radii = {{"aura", 8}, {"lara", 6}, {"material", 4}, {"nora", 3}};
    // The fallback of 8 equals the radius of aura and the default of the struct.
    palette.radius = radii.value(palette.theme, 8);
    return palette;
}

QColor ThemePalette::primary() const
{
    return accent.value(dark ? 400 : 500);
}

QColor ThemePalette::primaryHover() const
{
    // Hover moves one step away from primary(), lighter in dark mode and darker in light mode:
    // blue goes from #60a5fa to #93c5fd, or from #3b82f6 to #2563eb.
    return accent.value(dark ? 300 : 600);
}

QColor ThemePalette::primaryText() const
{
    // Yellow (and every accent in dark mode, where it is light) carries dark text.
    if (dark || colorName == QLatin1String("yellow"))
        return surface.value(950);
    return Qt::white;
}

QColor ThemePalette::ground() const
{
    return dark ? surface.value(950) : surface.value(100);
}

QColor ThemePalette::card() const
{
    return dark ? surface.value(900) : surface.value(0);
}

QColor ThemePalette::border() const
{
    return dark ? surface.value(700) : surface.value(200);
}

QColor ThemePalette::text() const
{
    return dark ? surface.value(0) : surface.value(900);
}

QColor ThemePalette::muted() const
{
    return dark ? surface.value(400) : surface.value(500);
}

QColor ThemePalette::hover() const
{
    return dark ? surface.value(800) : surface.value(100);
}

QColor ThemePalette::inputFill() const
{
    // In dark mode a field has the page colour and looks sunken in a card of shade 900; in light
    // mode shade 50 lies between the white card and the ground of shade 100.
    return dark ? surface.value(950) : surface.value(50);
}
