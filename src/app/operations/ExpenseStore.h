#pragma once

#include "app/shell/ListStore.h"

class PageSession;

// Money spent outside purchases of goods. A new expense takes its number, the active branch
// and the open shift, and adds to that shift's expenses (and cash out when paid in cash) in
// the same transaction; editing and deleting leave every shift total as it stands, since
// closing a shift sums its expenses again from the rows.
//
// Filters: "category_id", "payment_method", "supplier_id" and the common "date_range" (on
// `expense_date`); the branch only while `allow_branches` is on.
class ExpenseStore : public ListStore
{
    Q_OBJECT

public:
    explicit ExpenseStore(PageSession &session, QObject *parent = nullptr);

    // The form's fields: title, category_id, supplier_id, amount, payment_method,
    // expense_date, reference, notes. A blank amount counts as 0; one that is not a figure
    // of 0 or more within the money bound is refused with its message, as are a date that is
    // no real day and texts past their column.
    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;
    // The expense with supplier_name, supplier_business_name and category_name.
    std::optional<SqlRow> findWithJoins(const QVariant &id) const;

    // The amount as written: blank as 0, else a figure of 0 or more. Throws AppError
    // INVALID_FIGURE otherwise.
    static double amountOf(const QVariant &value);

protected:
    // Without a keyword the total counts the expenses alone: the joins only add names.
    void loadPage() override;
    QueryBuilder baseQuery() const override;
    void applyFilters(QueryBuilder &query) const override;
    void applyOrder(QueryBuilder &query) const override;

private:
    void requirePermission(const char *permission) const;
    SqlRecord fieldsOf(const CheckedMap &form) const;

    PageSession &m_session;
};
