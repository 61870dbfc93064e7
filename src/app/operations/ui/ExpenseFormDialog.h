#pragma once

#include "app/shell/ui/DialogForm.h"

class ExpenseStore;
class FormSelect;
class PageSession;
class QToolButton;

// The create and edit dialog of an expense. The category select lists the active
// categories; with the right to create one, "+" beside it opens the category form and the
// saved category is chosen. A failed save shows in a plain alert box.
class ExpenseFormDialog : public DialogForm
{
    Q_OBJECT

public:
    ExpenseFormDialog(PageSession &session, ExpenseStore *store, std::optional<SqlRow> record = std::nullopt,
                      QWidget *parent = nullptr);

    FormSelect *categorySelect() const { return m_category; }
    QToolButton *addCategoryButton() const { return m_addCategory; }
    // Reads the active categories again and chooses `chosen` when given.
    void reloadCategories(const QVariant &chosen = {});
    // The category form "+" opens.
    DialogForm *openCategoryForm();

private:
    PageSession &m_session;
    FormSelect *m_category = nullptr;
    QToolButton *m_addCategory = nullptr;
};
