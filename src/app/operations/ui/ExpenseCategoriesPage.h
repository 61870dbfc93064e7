#pragma once

#include "app/shell/ui/ListPage.h"

class ExpenseCategoryStore;
class PageSession;
class QPushButton;
struct RouteLocation;

// The expense categories (`expense-categories.index`). While no category exists at all,
// "Add Default Categories" puts in the nine usual ones, named in the interface language.
class ExpenseCategoriesPage : public ListPage
{
    Q_OBJECT

public:
    ExpenseCategoriesPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    // The category form (also opened from the expense form's "+"); emits saved with the id.
    static DialogForm *createForm(ExpenseCategoryStore *store, const std::optional<SqlRow> &record, QWidget *parent);

    ExpenseCategoryStore &categories() const;
    QPushButton *seedButton() const { return m_seed; }
    // What the seeding button does.
    void seedDefaults();

private:
    QPushButton *m_seed;
};
