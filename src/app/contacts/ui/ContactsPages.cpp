#include "app/contacts/ui/ContactsPages.h"

#include "app/contacts/ContactSearchOptions.h"

void registerContactsPages()
{
    ContactOptions::install(std::make_shared<ContactSearchOptions>());
}
