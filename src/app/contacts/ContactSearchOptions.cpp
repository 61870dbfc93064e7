/*
 * Answers the contact picker's interface by passing each call to the static ContactSearch queries,
 * without pricing columns.
 */
#include "app/contacts/ContactSearchOptions.h"

#include "app/contacts/ContactSearch.h"

SqlRows ContactSearchOptions::search(const QString &contactType, const QString &text) const
{
    return ContactSearch::search(contactType, text);
}

std::optional<SqlRow> ContactSearchOptions::find(const QVariant &id) const
{
    return ContactSearch::findContactSummary(id);
}
