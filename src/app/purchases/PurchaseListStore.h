#pragma once

#include "app/shell/ListStore.h"

class PageSession;

// The rows of the purchases page with the supplier's names: newest first, searched in the
// supplier's invoice number and names, filtered by status, supplier, the active branch
// (while branches are in use) and a period on the purchase date. Purchases are written only
// through PurchaseStore and never deleted from the page.
class PurchaseListStore : public ListStore
{
    Q_OBJECT

public:
    explicit PurchaseListStore(PageSession &session, QObject *parent = nullptr);

    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;

protected:
    QueryBuilder baseQuery() const override;
    void applyScope(QueryBuilder &query) const override;
    void applyFilters(QueryBuilder &query) const override;

private:
    PageSession &m_session;
};
