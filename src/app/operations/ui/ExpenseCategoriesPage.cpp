/*
 * Builds the list page for expense categories and the small form that creates or edits one. The
 * constructor gives the base list page a category store, adds the columns, then registers one
 * factory for the form and one for the read-only view. A page without any category also offers a
 * button that inserts the default names through the same store and reloads the table. The form
 * builder is static, so the expense form can open it with a store of its own and no page behind
 * it.
 */
#include "app/operations/ui/ExpenseCategoriesPage.h"

#include "app/i18n/Translator.h"
#include "app/operations/ExpenseCategoryStore.h"
#include "app/shell/ui/ListFilters.h"
#include "app/rules/Formatting.h"
#include "app/shell/Router.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QPushButton>

namespace {

// Falls back to "-" when the formatter has no result, so the table and the show dialog print the
// same text for a missing time.
QString relative(const QVariant &value)
{
    return formatRelativeTime(value).value_or(QStringLiteral("-"));
}

QString created(const QVariant &value)
{
    return formatDateTime(value).value_or(QStringLiteral("-"));
}

} // namespace

DialogForm *ExpenseCategoriesPage::createForm(ExpenseCategoryStore *store, const std::optional<SqlRow> &record,
                                              QWidget *parent)
{
    auto *dialog = new DialogForm(store, record, parent);
    dialog->setObjectName(QStringLiteral("expenseCategoryForm"));
    auto *name = dialog->addField(new FormInput(QStringLiteral("name")), 2);
    name->setLabel(t("Category"));
    name->setRequired(true);
    auto *active = dialog->addField(new FormSelect(QStringLiteral("is_active")), 2);
    active->setLabel(t("Is Active"));
    // The option values 1 and 0 are what the form hands on for `is_active`; the default set below
    // must equal one of them for a new category to start as active.
    active->setOptions({{1, t("Active"), {}, {}}, {0, t("Not Active"), {}, {}}});
    dialog->setUnique(QStringLiteral("name"));
    dialog->setDefaults({{"is_active", 1}});
    dialog->setFailureStyle(DialogForm::FailureStyle::Alert);
    return dialog;
}

ExpenseCategoriesPage::ExpenseCategoriesPage(PageSession &session, QWidget *parent)
    : ListPage(t("Expense Categories"), new ExpenseCategoryStore(session), parent), m_seed(new QPushButton)
{
    setObjectName(QStringLiteral("expenseCategoriesPage"));
    DataTable *list = table();
    list->addNameColumn(t("Category"));
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Updated At"), [](const SqlRow &row) { return relative(row.value("updated_at")); });
    list->addColumn(t("Created At"), [](const SqlRow &row) { return created(row.value("created_at")); });

    // The factory serves both creating and editing. Only a form without a record can end the "no
    // category yet" state, so only its saved signal hides the seeding button; saving an edit
    // leaves the button alone.
    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) {
        DialogForm *dialog = createForm(&categories(), record, dialogParent);
        if (!record)
            connect(dialog, &DialogForm::saved, this, [this] { m_seed->hide(); });
        return dialog;
    });
    setShowFactory([](const SqlRow &row, QWidget *dialogParent) {
        auto *dialog = new DialogShow(t("Show Record"), dialogParent);
        dialog->addRow(t("ID"), row.text("id"));
        dialog->addRow(t("Category"), row.text("name"));
        dialog->addWidgetRow(t("Is Active"), new ActiveState(row.value("is_active")));
        dialog->addRow(t("Updated At"), relative(row.value("updated_at")));
        dialog->addRow(t("Created At"), created(row.value("created_at")));
        return dialog;
    });
    addStandardActions({hasPermission(QStringLiteral("expense_categories.view")),
                        hasPermission(QStringLiteral("expense_categories.create")),
                        hasPermission(QStringLiteral("expense_categories.edit")),
                        hasPermission(QStringLiteral("expense_categories.delete"))});

    m_seed->setObjectName(QStringLiteral("seedCategories"));
    m_seed->setText(t("Add Default Categories"));
    m_seed->setIcon(KitIcons::icon(QStringLiteral("plus"), UiTheme::colors().primary));
    m_seed->setProperty("variant", "outlined");
    connect(m_seed, &QPushButton::clicked, this, &ExpenseCategoriesPage::seedDefaults);
    // Goes into the header before its visibility is set below, because Qt shows a visible widget
    // without a parent as a window of its own.
    list->addHeaderWidget(m_seed);
    // Starts as false so that a throwing query leaves the button hidden.
    bool empty = false;
    try {
        empty = !categories().hasAny();
    } catch (const std::exception &) {
        // No offer without an answer; the list reports the failing database.
    }
    // Both conditions are needed: an empty list and the right to create categories, since seeding
    // creates records too.
    m_seed->setVisible(empty && hasPermission(QStringLiteral("expense_categories.create")));

    auto *filters = new ListFilters(*store());
    filters->addActiveState().addDateRange();
    list->setFiltersWidget(filters);
}

// The cast is unchecked and holds because the constructor passes an ExpenseCategoryStore to the
// base class; changing that store type means changing this too.
ExpenseCategoryStore &ExpenseCategoriesPage::categories() const
{
    return *static_cast<ExpenseCategoryStore *>(store());
}

void ExpenseCategoriesPage::seedDefaults()
{
    try {
        // A throw here skips the lines below, so the button stays visible for another try and only
        // the error toast appears. On success the table reloads to show the new rows.
        categories().seedDefaults(ExpenseCategoryStore::defaultCategoryNames());
        m_seed->hide();
        table()->load(true);
        ToastService::current().success(t("Success Proccess"), t("Default categories added successfully"));
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

QWidget *ExpenseCategoriesPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    // The frame comes first because it is the parent of the page it then receives as content.
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Expense Categories")});
    frame->setContent(new ExpenseCategoriesPage(session, frame));
    return frame;
}
