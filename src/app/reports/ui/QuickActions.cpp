/*
 * Turns a fixed table of shortcuts into a grid of buttons. The constructor asks for each entry's
 * permission once and builds a button only where it is granted. A click emits navigate() with the
 * entry's route; opening the page is left to whoever listens.
 */
#include "app/reports/ui/QuickActions.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/MenuIcons.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// The list is built on the first call and then shared. Its entries point to string literals, which
// live as long as the program; the labels are translated only when a button is made.
const QList<QuickActions::Action> &QuickActions::actions()
{
    static const QList<Action> list{
        {tr_key("Products"), "box", "products.list", "products.index"},
        {tr_key("Sales"), "shopping-cart", "sales.list", "sales.index"},
        {tr_key("Purchases"), "shopping-bag", "purchases.list", "purchases.index"},
        {tr_key("Expenses"), "wallet", "expenses.list", "expenses.index"},
        {tr_key("Customers"), "users", "customers.list", "customers.index"},
        {tr_key("Reports"), "chart-bar", "reports.daily_sales", "reports.daily-sales"},
    };
    return list;
}

QuickActions::QuickActions(const std::function<bool(const QString &)> &hasPermission, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    auto *title = new QLabel(t("Quick Actions"), this);
    title->setObjectName(QStringLiteral("dashboardHeading"));
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    layout->addLayout(grid);
    const UiColors &colors = UiTheme::colors();
    for (const Action &action : actions()) {
        if (!hasPermission(QString::fromLatin1(action.permission)))
            continue;
        const QString route = QString::fromLatin1(action.route);
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("quickAction"));
        button->setText(t(QString::fromLatin1(action.label)));
        button->setIcon(MenuIcons::icon(QString::fromLatin1(action.icon), colors.primary, 22));
        button->setIconSize({22, 22});
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(68);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, route] { emit navigate(route); });
        // Counts the buttons shown so far, not the table's entries, so a skipped one leaves no
        // gap: the fifth button has n = 4 and goes to row 1, column 1.
        const int n = int(m_routes.size());
        grid->addWidget(button, n / 3, n % 3);
        m_routes.append(route);
    }
    layout->addStretch();
    setVisible(!m_routes.isEmpty());
}
