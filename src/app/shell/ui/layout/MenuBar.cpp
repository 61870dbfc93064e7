/*
 * Turns a list of menu entries into a row of tool buttons and reports the chosen route through one
 * signal, leaving navigation to the receiver. Each setItems call discards the old buttons and
 * builds new ones, then applies the stored icons-only state to them. Icon colours are painted in
 * at that moment, so a theme change needs another setItems call.
 */
#include "app/shell/ui/layout/MenuBar.h"

#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

MenuBar::MenuBar(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addStretch(1); // entries sit at the start of the bar
    // The bar may be cut on a narrow window rather than hold the window wide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

void MenuBar::setIconsOnly(bool iconsOnly)
{
    m_iconsOnly = iconsOnly;
    for (QToolButton *root : std::as_const(m_roots)) {
        root->setToolButtonStyle(iconsOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        root->setToolTip(iconsOnly ? root->text() : QString());
    }
}

void MenuBar::setItems(const QList<MenuEntry> &items)
{
    // Deleting a root also removes it from the layout and frees its submenu, which is its child.
    // Pointers obtained earlier from roots() are invalid after this.
    qDeleteAll(m_roots);
    m_roots.clear();
    auto *row = static_cast<QHBoxLayout *>(layout());
    for (const MenuEntry &entry : items) {
        auto *root = new QToolButton(this);
        root->setObjectName(QStringLiteral("menuRoot"));
        root->setText(entry.label);
        root->setAccessibleName(entry.label);
        const bool active = entry.active || entry.hasActiveChild();
        root->setProperty("active", active);
        root->setProperty("menuKey", entry.key);
        root->setIcon(MenuIcons::icon(entry.icon, active ? ShellStyle::primary() : ShellStyle::text(), 20));
        root->setIconSize(QSize(20, 20));
        root->setCursor(Qt::PointingHandCursor);
        if (entry.isGroup()) {
            auto *menu = new QMenu(root);
            // A menu is a window and would take the application's direction, not the bar's.
            menu->setLayoutDirection(layoutDirection());
            for (const MenuEntry &child : entry.children) {
                QAction *action = menu->addAction(MenuIcons::icon(child.icon, child.active ? ShellStyle::primary()
                                                                                            : ShellStyle::muted()),
                                                  child.label);
                action->setProperty("route", child.route);
                action->setCheckable(child.active);
                action->setChecked(child.active);
                const QString route = child.route;
                connect(action, &QAction::triggered, this, [this, route] { emit routeChosen(route); });
            }
            // A group's button only opens its submenu; its own route is not emitted.
            root->setMenu(menu);
            root->setPopupMode(QToolButton::InstantPopup);
        } else {
            const QString route = entry.route;
            connect(root, &QToolButton::clicked, this, [this, route] { emit routeChosen(route); });
        }
        // The stretch must stay last: with two roots present count() is 3, so the third goes in at
        // index 2, just before it.
        row->insertWidget(row->count() - 1, root);
        m_roots.append(root);
    }
    setIconsOnly(m_iconsOnly);
}
