#pragma once

#include "app/shell/ui/ListPage.h"
#include "app/shell/ui/SelectOption.h"

class ExpenseStore;
class ListFilters;
class PageSession;
struct RouteLocation;

// The expenses list (`expenses.index`): filters by category, payment method, supplier and
// date; "Add New" first passes the shift gate.
class ExpensesPage : public ListPage
{
    Q_OBJECT

public:
    ExpensesPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    ExpenseStore &expenses() const;
    ListFilters *filters() const { return m_filters; }
    // "Add New": the form opens once a shift is open (or shifts are off).
    void addNew();
    // The form of a new (nullopt) or an existing expense, opened.
    DialogForm *openExpenseForm(const std::optional<SqlRow> &record = std::nullopt);
    void reloadCategories();

    // "Cash", "Card", "Transfer".
    static SelectOptions methodOptions();
    static QString methodLabel(const QVariant &method);
    // The supplier's name, else business name, else "-".
    static QString supplierText(const SqlRow &row);

private:
    PageSession &m_session;
    ListFilters *m_filters;
};
