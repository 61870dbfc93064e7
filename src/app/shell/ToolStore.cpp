/*
 * Holds the interface preferences (language, light or dark mode, theme, colour, menu state) in
 * memory and mirrors them to LocalStorage. The constructor reads them once; after that each
 * preference setter updates the member, stores it and then emits its signals, ending with
 * changed(). Setters keep whatever string they are given, and the effective... functions replace
 * unknown names with a default when a value is used. The screen size and last route are set here
 * without being stored.
 */
#include "app/shell/ToolStore.h"

#include "app/shell/LocalStorage.h"

#include <QHash>

namespace {

// Only a null result, meaning no stored value, takes the fallback; a stored empty string is
// returned as it is.
QString storedOr(const LocalStorage &storage, const char *key, const char *fallback)
{
    const QString value = storage.getItem(QLatin1String(key));
    return value.isNull() ? QLatin1String(fallback) : value;
}

} // namespace

const QStringList &ToolStore::LOCALES()
{
    static const QStringList list{QStringLiteral("ar"), QStringLiteral("en")};
    return list;
}

const QStringList &ToolStore::MODES()
{
    static const QStringList list{QStringLiteral("light"), QStringLiteral("dark")};
    return list;
}

const QStringList &ToolStore::THEMES()
{
    static const QStringList list{QStringLiteral("aura"), QStringLiteral("material"), QStringLiteral("lara"),
                                  QStringLiteral("nora")};
    return list;
}

const QStringList &ToolStore::COLOR_NAMES()
{
    static const QStringList list{QStringLiteral("blue"),    QStringLiteral("indigo"), QStringLiteral("emerald"),
                                  QStringLiteral("fuchsia"), QStringLiteral("purple"), QStringLiteral("yellow")};
    return list;
}

const QStringList &ToolStore::LAYOUTS()
{
    static const QStringList list{QStringLiteral("horizontal"), QStringLiteral("vertical")};
    return list;
}

// Stored strings are taken over without checking them against the lists above. The collapsed flag
// is true only for the exact text "true", so a missing entry reads as expanded.
ToolStore::ToolStore(LocalStorage &storage, QObject *parent)
    : QObject(parent), m_storage(storage), m_locale(storedOr(storage, LocaleKey, "ar")),
      m_mode(storedOr(storage, ModeKey, "light")), m_theme(storedOr(storage, ThemeKey, "aura")),
      m_colorName(storedOr(storage, ColorNameKey, "blue")),
      m_panelMenuCollapsed(storage.getItem(QLatin1String(PanelMenuCollapsedKey)) == QLatin1String("true")),
      m_panelMenuLayout(storedOr(storage, PanelMenuLayoutKey, "horizontal"))
{
}

// Only the exact code "en" gives English; "en-US" or an empty string gives "ar".
QString ToolStore::effectiveLocale(const QString &locale)
{
    return locale == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("ar");
}

QString ToolStore::effectiveTheme(const QString &theme)
{
    // The match is case-sensitive: "Nora" is not in the list and gives "aura".
    return THEMES().contains(theme) ? theme : QStringLiteral("aura");
}

QString ToolStore::effectiveColorName(const QString &colorName)
{
    return COLOR_NAMES().contains(colorName) ? colorName : QStringLiteral("blue");
}

QString ToolStore::primaryColor(const QString &colorName)
{
    static const QHash<QString, QString> colours{
        {QStringLiteral("blue"), QStringLiteral("#3b82f6")},    {QStringLiteral("indigo"), QStringLiteral("#6366f1")},
        {QStringLiteral("emerald"), QStringLiteral("#10b981")}, {QStringLiteral("fuchsia"), QStringLiteral("#d946ef")},
        {QStringLiteral("purple"), QStringLiteral("#a855f7")},  {QStringLiteral("yellow"), QStringLiteral("#eab308")},
    };
    // Unknown names are mapped to "blue" first, so the lookup finds an entry as long as every name
    // in COLOR_NAMES has one here. A name added only to that list would return an empty string.
    return colours.value(effectiveColorName(colorName));
}

QString ToolStore::windowIconPath(const QString &colorName)
{
    // An unknown colour such as "red" gives ":/app-icons/blue.png"; each listed colour needs an
    // icon resource of the same name.
    return QStringLiteral(":/app-icons/%1.png").arg(effectiveColorName(colorName));
}

bool ToolStore::isHorizontalMenu() const
{
    // With the horizontal layout, exactly one of this and isMobileBottomBar is true, depending on
    // the screen; with any other layout both are false.
    return m_panelMenuLayout == QLatin1String("horizontal") && !m_isMobileScreen;
}

bool ToolStore::isMobileBottomBar() const
{
    return m_panelMenuLayout == QLatin1String("horizontal") && m_isMobileScreen;
}

void ToolStore::setViewportWidth(double width)
{
    // A width equal to MobileMaxWidth still counts as mobile. Signals go out only when the limit
    // is crossed, not on every resize.
    const bool mobile = width <= MobileMaxWidth;
    if (mobile == m_isMobileScreen)
        return;
    m_isMobileScreen = mobile;
    emit screenChanged(mobile);
    emit changed();
}

void ToolStore::setLastRoute(const QString &name)
{
    // An empty name or the menu page itself leaves the previously remembered route in place.
    if (name.isEmpty() || name == QLatin1String("menu.index"))
        return;
    m_lastRouteName = name;
}

void ToolStore::togglePanelMenuCollapse()
{
    m_panelMenuCollapsed = !m_panelMenuCollapsed;
    // The constructor compares against this same "true" text, so the two must change together.
    store(PanelMenuCollapsedKey, m_panelMenuCollapsed ? QStringLiteral("true") : QStringLiteral("false"));
    emit panelMenuChanged();
    emit changed();
}

void ToolStore::setPanelMenuLayout(const QString &layout)
{
    m_panelMenuLayout = layout;
    store(PanelMenuLayoutKey, layout);
    emit panelMenuChanged();
    emit changed();
}

void ToolStore::setLocale(const QString &locale)
{
    m_locale = locale;
    store(LocaleKey, locale);
    emit changed();
}

void ToolStore::setMode(const QString &mode)
{
    // The member and the storage are updated before the signals, so a directly connected slot
    // already reads the new mode. Setting the same mode again still stores and emits.
    m_mode = mode;
    store(ModeKey, mode);
    emit modeChanged(mode);
    emit changed();
}

void ToolStore::setTheme(const QString &theme)
{
    m_theme = theme;
    store(ThemeKey, theme);
    emit changed();
}

void ToolStore::setColorName(const QString &colorName)
{
    m_colorName = colorName;
    store(ColorNameKey, colorName);
    emit colorNameChanged(colorName);
    emit changed();
}

void ToolStore::toggleMode()
{
    // Going through setMode stores the result and emits both signals.
    setMode(isDark() ? QStringLiteral("light") : QStringLiteral("dark"));
}

void ToolStore::store(const char *key, const QString &value)
{
    m_storage.setItem(QLatin1String(key), value);
}
