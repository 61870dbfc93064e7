#include "app/contacts/ui/ContactsPages.h"

#include "app/contacts/ContactPageKind.h"
#include "app/contacts/ContactSearchOptions.h"
#include "app/contacts/ui/AccountStatementPage.h"
#include "app/contacts/ui/ContactsPage.h"
#include "app/shell/Router.h"

void registerContactsPages()
{
    ContactOptions::install(std::make_shared<ContactSearchOptions>());
    for (const ContactPageKind &kind : ContactPageKind::all())
        Router::registerPage(kind.route, &ContactsPage::create);
    Router::registerPage(QStringLiteral("account-statement.index"), &AccountStatementPage::create);
}
