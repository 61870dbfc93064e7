#pragma once

#include "app/shell/ListStore.h"

class PageSession;

// The rows of the shifts page with cashier_name: the active branch's while branches are in
// use, filtered by status, cashier and a period on the start time, newest first. Writes go
// through ShiftStore, which checks the rights and keeps the open shift in step.
class ShiftListStore : public ListStore
{
    Q_OBJECT

public:
    explicit ShiftListStore(PageSession &session, QObject *parent = nullptr);

    void destroy(const QVariant &id) override;

protected:
    QueryBuilder baseQuery() const override;
    void applyScope(QueryBuilder &query) const override;
    void applyFilters(QueryBuilder &query) const override;
    void applyOrder(QueryBuilder &query) const override;

private:
    PageSession &m_session;
};
