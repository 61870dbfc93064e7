/*
 * Guards pages behind a permission and builds the notice shown in their place. Both static
 * functions create a DashboardLayout as the outer frame, set its breadcrumbs and then its content.
 * frame() chooses between the real page and the notice, while create() shows the notice without a
 * check of its own.
 */
#include "app/shell/ui/layout/NoAccessPage.h"

#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/shell/MenuModel.h"
#include "app/shell/PageSession.h"
#include "app/shell/Route.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QLabel>
#include <QVBoxLayout>

NoAccessPage::NoAccessPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noAccessPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 48, 8, 48);
    column->setSpacing(10);
    // This stretch and the one after the text share the spare height, which keeps the icon and
    // text vertically centred.
    column->addStretch();
    auto *icon = new QLabel(this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(MenuIcons::pixmap(QStringLiteral("lock"), ShellStyle::primary(), 48, devicePixelRatioF()));
    auto *text = new QLabel(t(QStringLiteral("You do not have permission to perform this action")), this);
    text->setObjectName(QStringLiteral("placeholderTitle"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(icon);
    column->addWidget(text);
    column->addStretch();
}

QWidget *NoAccessPage::frame(PageSession &session, const QString &title, const QString &permission, const Build &build,
                             QWidget *parent)
{
    auto *layout = new DashboardLayout(session, parent);
    layout->setBreadcrumbs({t(QStringLiteral("Home")), title});
    // The right is checked once, when the frame is built. Without it `build` is not called at all,
    // so the page's constructor and any loading it does never run.
    if (session.auth().hasPermission(permission))
        layout->setContent(build(layout));
    else
        layout->setContent(new NoAccessPage(layout));
    return layout;
}

QWidget *NoAccessPage::create(PageSession &session, const RouteLocation &location, QWidget *parent)
{
    auto *layout = new DashboardLayout(session, parent);
    QStringList crumbs{t(QStringLiteral("Home"))};
    const QString label = MenuModel::labelKeyFor(location.name);
    // The home route would otherwise read "Home / Home"; a route without a menu label shows "Home"
    // alone.
    if (!label.isEmpty() && location.name != QLatin1String("home"))
        crumbs.append(t(label));
    layout->setBreadcrumbs(crumbs);
    layout->setContent(new NoAccessPage(layout));
    return layout;
}
