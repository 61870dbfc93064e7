#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class LocalStorage;

// Preferences of this device rather than of the shop: language, light or dark mode, theme
// preset, accent colour and menu layout, read from local storage when the store is created
// and written back at every choice; plus the screen-size flags. They survive sign-out.
class ToolStore : public QObject
{
    Q_OBJECT
public:
    // Local storage keys.
    static constexpr const char *LocaleKey = "locale";
    static constexpr const char *ModeKey = "mode";
    static constexpr const char *ThemeKey = "theme";
    static constexpr const char *ColorNameKey = "colorName";
    static constexpr const char *PanelMenuCollapsedKey = "panelMenuCollapsed";
    static constexpr const char *PanelMenuLayoutKey = "panelMenuLayout";

    static const QStringList &LOCALES();     // ar, en
    static const QStringList &MODES();       // light, dark
    static const QStringList &THEMES();      // aura, material, lara, nora
    static const QStringList &COLOR_NAMES(); // blue, indigo, emerald, fuchsia, purple, yellow
    static const QStringList &LAYOUTS();     // horizontal, vertical

    // Widest viewport (px) that still counts as a phone-sized screen.
    static constexpr double MobileMaxWidth = 767.98;

    explicit ToolStore(LocalStorage &storage, QObject *parent = nullptr);

    // As stored (the defaults when absent): the raw texts, so a choice reads back as made.
    QString locale() const { return m_locale; }
    QString mode() const { return m_mode; }
    QString theme() const { return m_theme; }
    QString colorName() const { return m_colorName; }
    bool panelMenuCollapsed() const { return m_panelMenuCollapsed; }
    QString panelMenuLayout() const { return m_panelMenuLayout; }
    bool isMobileScreen() const { return m_isMobileScreen; }
    QString lastRouteName() const { return m_lastRouteName; }

    // What is applied: a stored value outside the known set falls back to the default
    // ("fr" -> "ar", "red" -> "blue", an unknown theme -> "aura").
    QString effectiveLocale() const { return effectiveLocale(m_locale); }
    QString effectiveTheme() const { return effectiveTheme(m_theme); }
    QString effectiveColorName() const { return effectiveColorName(m_colorName); }
    static QString effectiveLocale(const QString &locale);
    static QString effectiveTheme(const QString &theme);
    static QString effectiveColorName(const QString &colorName);
    // The accent's primary colour ("#3b82f6" for blue).
    static QString primaryColor(const QString &colorName);
    // The window icon resource of an accent colour (":/app-icons/blue.png").
    static QString windowIconPath(const QString &colorName);

    bool isRtl() const { return effectiveLocale() == QLatin1String("ar"); }
    bool isDark() const { return m_mode == QLatin1String("dark"); }
    bool isHorizontalMenu() const;
    bool isMobileBottomBar() const;

    // Follows the window's width (the layout calls it on every resize).
    void setViewportWidth(double width);
    // Remembers the last route entered, except empty names and the tile menu.
    void setLastRoute(const QString &name);
    void togglePanelMenuCollapse();
    void setPanelMenuLayout(const QString &layout);
    // A language or theme change takes effect through a reload keeping the route; the
    // caller (the tools drawer) asks the router for it.
    void setLocale(const QString &locale);
    void setMode(const QString &mode);
    void setTheme(const QString &theme);
    void setColorName(const QString &colorName);
    void toggleMode();

signals:
    void changed();
    void modeChanged(const QString &mode);
    void colorNameChanged(const QString &colorName);
    void panelMenuChanged();
    void screenChanged(bool isMobileScreen);

private:
    void store(const char *key, const QString &value);

    LocalStorage &m_storage;
    QString m_locale;
    QString m_mode;
    QString m_theme;
    QString m_colorName;
    bool m_panelMenuCollapsed = false;
    QString m_panelMenuLayout;
    bool m_isMobileScreen = false;
    QString m_lastRouteName;
};
