/*
 * Turns a theme, colour name and mode into one ThemePalette and pushes it to the places that draw
 * from it: the shared UiTheme colours, the application font, the Qt palette and the style sheet.
 * The chosen palette is kept in a function-local static that current() exposes. Calling apply()
 * again replaces all of these, while the Fusion style is installed a single time.
 */
#include "app/shell/ui/theme/ThemeManager.h"

#include "app/shell/theme/AppFonts.h"
#include "app/shell/theme/StyleSheetBuilder.h"
#include "app/shell/ui/UiTheme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

// The kit's style images live in the kit library's resources; a static library needs them
// registered by hand.
static void initKitResources()
{
    // The macro declares a global symbol, so it has to be used outside any namespace; this is why
    // the function stands apart from the unnamed one below.
    Q_INIT_RESOURCE(kit);
}

namespace {
ThemePalette &active()
{
    // Built on first use, so current() has a valid light palette even before apply() has run.
    static ThemePalette palette = ThemePalette::make(QStringLiteral("aura"), QStringLiteral("blue"), false);
    return palette;
}
} // namespace

// The reference is to the one shared object, which apply() overwrites in place: a caller that
// keeps it sees the new values after a change.
const ThemePalette &ThemeManager::current()
{
    return active();
}

void ThemeManager::apply(const QString &theme, const QString &colorName, const QString &mode)
{
    // Any mode other than "dark" gives the light palette.
    const ThemePalette p = ThemePalette::make(theme, colorName, mode == QLatin1String("dark"));
    active() = p;
    // Fusion draws every control from the palette and the style sheet alike on all platforms.
    static const bool styled = [] {
        initKitResources();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        return true;
    }();
    Q_UNUSED(styled);

    UiColors colors;
    colors.primary = p.primary();
    colors.primaryText = p.primaryText();
    colors.surface = p.card();
    colors.ground = p.ground();
    colors.border = p.border();
    colors.text = p.text();
    colors.muted = p.muted();
    colors.hover = p.hover();
    colors.dark = p.dark;
    colors.radius = p.radius;
    UiTheme::setColors(colors);

    const QString family = AppFonts::screenFamily();
    QFont font(family);
    font.setPixelSize(14);
    QApplication::setFont(font);

    QPalette palette;
    palette.setColor(QPalette::Window, p.ground());
    palette.setColor(QPalette::WindowText, p.text());
    palette.setColor(QPalette::Base, p.card());
    palette.setColor(QPalette::AlternateBase, p.hover());
    palette.setColor(QPalette::Text, p.text());
    palette.setColor(QPalette::Button, p.card());
    palette.setColor(QPalette::ButtonText, p.text());
    palette.setColor(QPalette::Highlight, p.primary());
    palette.setColor(QPalette::HighlightedText, p.primaryText());
    palette.setColor(QPalette::PlaceholderText, p.muted());
    palette.setColor(QPalette::ToolTipBase, p.text());
    palette.setColor(QPalette::ToolTipText, p.card());
    palette.setColor(QPalette::Link, p.primary());
    // Setting a role without a group fills all groups, so the disabled colours must come after the
    // general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, p.muted());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, p.muted());
    QApplication::setPalette(palette);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(StyleSheetBuilder::build(p, AppFonts::loadCairo()));
}
