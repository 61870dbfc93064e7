/*
 * Builds a row of equally stretching buttons, one for each entry it is given, and reports a click
 * as the route of that entry. The active entry is settled at construction, in both the icon's tint
 * and the "active" property, so a change of page needs a new bar.
 */
#include "app/shell/ui/layout/BottomBar.h"

#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QHBoxLayout>
#include <QToolButton>

BottomBar::BottomBar(const QList<MenuEntry> &items, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomBar"));
    // Without this a QWidget subclass does not paint the background set in a style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(Height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    for (const MenuEntry &entry : items) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("bottomEntry"));
        button->setText(entry.label);
        button->setIcon(MenuIcons::icon(entry.icon, entry.active ? ShellStyle::primary() : ShellStyle::muted(), 22));
        button->setIconSize(QSize(22, 22));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setProperty("active", entry.active);
        button->setProperty("route", entry.route);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Copied for the lambda, which outlives the loop's entry.
        const QString route = entry.route;
        connect(button, &QToolButton::clicked, this, [this, route] { emit routeChosen(route); });
        row->addWidget(button);
        m_entries.append(button);
    }
}
