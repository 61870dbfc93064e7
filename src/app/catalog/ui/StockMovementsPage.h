#pragma once

#include "app/shell/ui/ListPage.h"

struct RouteLocation;
class FormDateRange;
class FormSelect;
class PageSession;
class StockMovementDialog;
class StockMovementStore;

// The stock ledger page (`stock-movements.index`): every row of the active branch (of every
// branch while `allow_branches` is off), document rows included, with the product, type and
// date filters, the entry form and the row actions under the stock_movements.* rights.
class StockMovementsPage : public ListPage
{
    Q_OBJECT
public:
    explicit StockMovementsPage(PageSession &session, QWidget *parent = nullptr);

    // The route's page inside the dashboard frame (breadcrumbs "Home", "Stock Movements").
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    StockMovementStore &movements() const { return m_store; }
    // What "Add New" and "Edit Record" open; returned for tests.
    StockMovementDialog *openEntry(const std::optional<SqlRow> &movement = std::nullopt);
    DialogShow *showMovement(const SqlRow &movement);
    // Asks, then deletes; a row a document wrote is named in the question.
    void askDelete(const SqlRow &movement);
    void deleteMovement(const SqlRow &movement);

    FormSelect *productFilter() const { return m_productFilter; }
    FormSelect *typeFilter() const { return m_typeFilter; }

private:
    QWidget *buildFilters();

    PageSession &m_session;
    StockMovementStore &m_store;
    FormSelect *m_productFilter = nullptr;
    FormSelect *m_typeFilter = nullptr;
    FormDateRange *m_dateFilter = nullptr;
};
