#pragma once

#include "app/shell/ListStore.h"

class PageSession;

// The rows of one contact type's list page, with the unpaid commission of marketers and
// partners as `commission_balance`. Deletes go through ContactStore, which checks the right.
class ContactListStore : public ListStore
{
    Q_OBJECT

public:
    ContactListStore(PageSession &session, const QString &contactType, QObject *parent = nullptr);

    const QString &contactType() const { return m_type; }
    void destroy(const QVariant &id) override;

protected:
    QueryBuilder baseQuery() const override;
    void applyScope(QueryBuilder &query) const override;

private:
    PageSession &m_session;
    QString m_type;
};
