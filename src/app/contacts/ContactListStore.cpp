/*
 * Supplies the query, the type filter and the delete action for a contact list, leaving the rest
 * of the list handling to ListStore. The type given at construction decides the list right, the
 * extra balance column and the scope of deletes.
 */
#include "app/contacts/ContactListStore.h"

#include "app/contacts/CommissionLedger.h"
#include "app/contacts/ContactPageKind.h"
#include "app/contacts/ContactStore.h"
#include "app/shell/PageSession.h"

namespace {

ListStore::Options contactOptions()
{
    ListStore::Options options;
    options.table = QStringLiteral("contacts as c");
    options.searchColumns = {QStringLiteral("name"), QStringLiteral("business_name"), QStringLiteral("mobile"),
                             QStringLiteral("phone")};
    return options;
}

} // namespace

ContactListStore::ContactListStore(PageSession &session, const QString &contactType, QObject *parent)
    : ListStore(contactOptions(), parent), m_session(session), m_type(contactType)
{
    // A type without a page kind sets no list right here.
    if (const ContactPageKind *kind = ContactPageKind::ofType(contactType))
        setListRight(kind->permission("list"));
}

QueryBuilder ContactListStore::baseQuery() const
{
    QStringList columns{QStringLiteral("c.*")};
    // The balance subquery refers to the outer row as `c`, so this alias must match the one in
    // contactOptions.
    if (m_type == QLatin1String("marketer"))
        columns << commission::marketerCommissionBalanceSql(QStringLiteral("c"));
    else if (m_type == QLatin1String("partner"))
        columns << commission::partnerCommissionBalanceSql(QStringLiteral("c"));
    return QueryBuilder::table(options().table).select(columns);
}

void ContactListStore::applyScope(QueryBuilder &query) const
{
    query.where(QStringLiteral("c.type"), m_type);
}

void ContactListStore::destroy(const QVariant &id)
{
    ContactStore &contacts = m_session.store<ContactStore>();
    // The type has to be set before destroy, which works within it. If destroy throws, paginate is
    // not reached.
    contacts.setContactType(m_type);
    contacts.destroy(id); // confined to the type, with its right
    paginate();
}
