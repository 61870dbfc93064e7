#pragma once

#include "app/shell/ui/Drawer.h"

#include <QPointer>

#include <functional>

class QButtonGroup;
class QPushButton;
class ToolStore;

// The device-preferences drawer: a clock, then Language, Colors, Themes, Panel Menu and
// Appearance. A different language or theme is stored and takes effect through a reload
// that keeps the route (100 ms after the choice, the drawer closed); colour, menu layout
// and mode apply at once.
class ToolsDrawer : public Drawer
{
    Q_OBJECT

public:
    ToolsDrawer(QWidget *window, ToolStore &tool, std::function<void()> reloadKeepingRoute);

    void chooseLocale(const QString &locale);
    void chooseColor(const QString &colorName);
    void chooseTheme(const QString &theme);
    void choosePanelLayout(const QString &layout);
    void chooseMode(const QString &mode, const QPoint &clickPoint = {});
    void setReducedMotion(bool reduced) { m_reducedMotion = reduced; }
    bool reducedMotion() const { return m_reducedMotion; }

    // The side the drawer slides in from: left for Arabic, right for English.
    static Edge edgeFor(bool rtl) { return rtl ? Edge::Left : Edge::Right; }
    static constexpr int ReloadDelayMs = 100;

private:
    QWidget *section(const QString &title, QWidget *body);
    QPushButton *choice(const QString &text, const QString &icon, bool checked, const QString &name);
    void refreshChoices();
    // Language and theme: stored 100 ms later, the drawer closed, then the page reloads.
    void storeAndReload(std::function<void()> store);

    ToolStore &m_tool;
    std::function<void()> m_reload;
    QPointer<QWidget> m_window;
    bool m_reducedMotion = false;
    bool m_reloadQueued = false;
};
