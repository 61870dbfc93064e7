#include "app/contacts/ui/ContactsRoutes.h"

#include "app/contacts/ContactPageKind.h"
#include "app/contacts/ContactSearchOptions.h"
#include "app/contacts/LocationTracker.h"
#include "app/contacts/ui/AccountStatementPage.h"
#include "app/contacts/ui/ContactsPage.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/boot/BootSequence.h"
#include "app/shell/ui/layout/DashboardLayout.h"

void registerContactsPages()
{
    ContactOptions::install(std::make_shared<ContactSearchOptions>());
    for (const ContactPageKind &kind : ContactPageKind::all())
        Router::registerPage(kind.route, {kind.permission("list")}, &ContactsPage::create);
    Router::registerPage(QStringLiteral("account-statement.index"),
                         {QStringLiteral("customers.view"), QStringLiteral("suppliers.view")}, &AccountStatementPage::create);
    // Field representatives are tracked from the mount of the page, and again whenever a
    // dashboard frame mounts (which covers a sign-in after the boot). Nothing here is ever
    // reported: tracking is silent.
    static const auto startTracking = [](PageSession &session) {
        try {
            session.store<LocationTracker>().startLocationTracking();
        } catch (...) {
        }
    };
    BootSequence::addStartHook(QStringLiteral("location-tracking"), startTracking);
    DashboardLayout::addMountHook(QStringLiteral("location-tracking"),
                                  [](PageSession &session, QWidget *) { startTracking(session); });
}
