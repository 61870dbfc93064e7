#pragma once

#include "app/shell/ListStore.h"

class PageSession;

// The rows of the purchase returns page: newest first, with the supplier's names and the
// purchase's invoice number. The keyword finds a return by its plain number exactly, or by
// text in the purchase's invoice number or the supplier's names; filters are the supplier,
// a period on the return date and the active branch while branches are in use.
class PurchaseReturnListStore : public ListStore
{
    Q_OBJECT

public:
    explicit PurchaseReturnListStore(PageSession &session, QObject *parent = nullptr);

    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;

protected:
    QueryBuilder baseQuery() const override;
    void applyScope(QueryBuilder &query) const override;
    void applyFilters(QueryBuilder &query) const override;

private:
    PageSession &m_session;
};
