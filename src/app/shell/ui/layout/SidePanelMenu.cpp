/*
 * Shows the menu entries as a column of buttons in a scroll area, with groups that fold open one
 * at a time. setItems() rebuilds the whole list and the lookups by key, then hands over to
 * openGroupByKey(), which decides which body is visible, and refreshLabels(), which applies the
 * collapsed state to the new buttons. m_openKey and m_collapsed are the shared state: a body shows
 * only when its key is the open one and the panel is not collapsed. Clicks leave as signals; the
 * panel does not navigate by itself.
 */
#include "app/shell/ui/layout/SidePanelMenu.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/layout/BrandBlock.h"
#include "app/shell/ui/layout/MenuButton.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

SidePanelMenu::SidePanelMenu(bool withCloseButton, QWidget *parent, bool embedded)
    : QWidget(parent), m_embedded(embedded), m_brand(new BrandBlock(60, this)), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("sidePanel"));
    setAttribute(Qt::WA_StyledBackground);
    // The rule between the panel and the page sits on the panel's reading-end side.
    setProperty("edge", layoutDirection() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 16, 12, 12);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addWidget(m_brand, 1);
    // Without the button m_close stays null.
    if (withCloseButton) {
        m_close = new QToolButton(this);
        m_close->setObjectName(QStringLiteral("barButton"));
        m_close->setIcon(MenuIcons::icon(QStringLiteral("close"), ShellStyle::muted(), 20));
        m_close->setAccessibleName(t(QStringLiteral("Close")));
        connect(m_close, &QToolButton::clicked, this, &SidePanelMenu::closeRequested);
        head->addWidget(m_close, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    // Replaces the margins set above. With its scroll bars off, the embedded panel must be tall
    // enough for its whole list, which the minimum heights set later ensure.
    if (embedded) {
        column->setContentsMargins(0, 0, 0, 0);
        m_brand->hide();
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);
}

// Holds plain entries and the children of groups in menu order, without the group headers. The
// pointers are valid until the next setItems().
QList<MenuButton *> SidePanelMenu::entryButtons() const
{
    return m_entries;
}

void SidePanelMenu::setItems(const QList<MenuEntry> &items)
{
    // The lookups hold raw pointers into the old list, so they are emptied before it goes. A group
    // the user had opened is not remembered across a rebuild.
    m_groupButtons.clear();
    m_groupBodies.clear();
    m_entries.clear();
    m_openKey.clear();
    if (m_list)
        m_list->deleteLater();
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("sidePanel"));
    m_list->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QString initialKey;
    for (const MenuEntry &entry : items) {
        auto *button = new MenuButton(entry.icon, entry.label, m_list);
        button->setProperty("menuKey", entry.key);
        if (!entry.isGroup()) {
            button->setObjectName(QStringLiteral("panelEntry"));
            ShellStyle::setFlag(button, "active", entry.active);
            // Copied because the handler outlives the loop and possibly `items`, to which `entry`
            // refers.
            const QString route = entry.route;
            connect(button, &QPushButton::clicked, this, [this, route] { emit routeChosen(route); });
            column->addWidget(button);
            m_entries.append(button);
            continue;
        }
        button->setObjectName(QStringLiteral("panelGroup"));
        button->setTrailing(QStringLiteral("angle-down"));
        ShellStyle::setFlag(button, "marked", entry.hasActiveChild());
        // If several groups have an active child, the last one opens; if none has, all stay
        // closed.
        if (entry.hasActiveChild())
            initialKey = entry.key;
        auto *body = new QWidget(m_list);
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 2, 0, 6);
        bodyColumn->setSpacing(2);
        for (const MenuEntry &child : entry.children) {
            auto *item = new MenuButton(child.icon, child.label, body);
            item->setObjectName(QStringLiteral("panelEntry"));
            item->setProperty("menuKey", child.key);
            item->setProperty("route", child.route);
            item->setIndent(10);
            ShellStyle::setFlag(item, "active", child.active);
            const QString route = child.route;
            connect(item, &QPushButton::clicked, this, [this, route] { emit routeChosen(route); });
            bodyColumn->addWidget(item);
            m_entries.append(item);
        }
        body->hide();
        const QString key = entry.key;
        // A click on the open group closes it and emits nothing. With "a" open, a click on "b"
        // closes "a", opens "b" and emits groupOpened("b"). The comparison must come first,
        // because openGroupByKey() changes m_openKey.
        connect(button, &QPushButton::clicked, this, [this, key] {
            const bool opening = m_openKey != key;
            openGroupByKey(opening ? key : QString());
            if (opening)
                emit groupOpened(key);
        });
        column->addWidget(button);
        column->addWidget(body);
        m_groupButtons.insert(entry.key, button);
        m_groupBodies.insert(entry.key, body);
    }
    column->addStretch();
    m_scroll->setWidget(m_list);
    // Needs the filled maps, since a key not found there counts as no group.
    openGroupByKey(initialKey);
    if (m_embedded)
        m_scroll->setMinimumHeight(m_list->sizeHint().height());
    refreshLabels();
}

void SidePanelMenu::openGroupByKey(const QString &key)
{
    // An unknown key closes every group. `key` may refer to m_openKey itself, as in the call from
    // setCollapsed(), so only the member is used after this line.
    m_openKey = m_groupBodies.contains(key) ? key : QString();
    for (auto it = m_groupBodies.begin(); it != m_groupBodies.end(); ++it)
        it.value()->setVisible(!m_collapsed && it.key() == m_openKey);
    // Comes after the visibility changes because hidden bodies do not count in the size hint; the
    // panel thus grows and shrinks with the open group.
    if (m_embedded && m_list)
        m_scroll->setMinimumHeight(m_list->sizeHint().height());
    // The open group's arrow points down and a closed one's towards the reading end; collapsed,
    // there is no arrow.
    for (auto it = m_groupButtons.begin(); it != m_groupButtons.end(); ++it)
        it.value()->setTrailing(m_collapsed ? QString()
                                            : (it.key() == m_openKey ? QStringLiteral("angle-down")
                                                                     : (layoutDirection() == Qt::RightToLeft
                                                                            ? QStringLiteral("angle-left")
                                                                            : QStringLiteral("angle-right"))));
}

void SidePanelMenu::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    refreshLabels();
    // The open key survives collapsing, so this call hides the body now and brings the same group
    // back on expanding.
    openGroupByKey(m_openKey);
}

void SidePanelMenu::refreshLabels()
{
    m_brand->setTextVisible(!m_collapsed);
    for (MenuButton *button : m_groupButtons)
        button->setLabelVisible(!m_collapsed);
    for (MenuButton *button : std::as_const(m_entries))
        button->setLabelVisible(!m_collapsed);
}
