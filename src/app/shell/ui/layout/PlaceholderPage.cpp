#include "app/shell/ui/layout/PlaceholderPage.h"

#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/MenuModel.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 48, 8, 48);
    column->setSpacing(10);
    column->addStretch();
    auto *icon = new QLabel(this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(MenuIcons::pixmap(QStringLiteral("th-large"), ShellStyle::primary(), 48, devicePixelRatioF()));
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(t(QStringLiteral("This page will be available in a coming update.")), this);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(icon);
    column->addWidget(heading);
    column->addWidget(text);
    column->addStretch();
}

QString PlaceholderPage::titleFor(const QString &routeName)
{
    // The menu label wins, so the page carries the same wording as the entry that leads to it.
    const QString key = MenuModel::labelKeyFor(routeName);
    if (!key.isEmpty())
        return t(key);
    // Without a label the route name is turned into words: "stock-items.index" becomes
    // "stock_items.index", then "stock_items", which goes through titleCase() and the translator.
    QString name = routeName;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    // The suffix of six characters has to go before dots become underscores, or it would no longer
    // match.
    if (name.endsWith(QLatin1String(".index")))
        name.chop(6);
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return t(titleCase(name));
}

QWidget *PlaceholderPage::create(PageSession &session, const RouteLocation &location, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    const QString title = titleFor(location.name);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), title});
    frame->setContent(new PlaceholderPage(title, frame));
    return frame;
}
