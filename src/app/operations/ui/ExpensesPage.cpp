/*
 * Shows expenses as a filterable table and opens the dialogs to view, create, edit and delete
 * them. Table cells and the show dialog read a row through ExpenseHeader and share the same
 * helpers, so both word a value alike. Creating passes the shift check in addNew() first, then
 * joins editing in openExpenseForm(), which refreshes the category filter after a save. The
 * filters are built last in the constructor, and reloadCategories() depends on them.
 */
#include "app/operations/ui/ExpensesPage.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/operations/ExpenseCategoryStore.h"
#include "app/operations/ExpenseHeader.h"
#include "app/operations/ExpenseStore.h"
#include "app/operations/ShiftStore.h"
#include "app/operations/ui/ExpenseFormDialog.h"
#include "app/rules/Formatting.h"
#include "app/rules/PaymentMethods.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ListFilters.h"
#include "app/shell/ui/OfferTagDelegate.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QPointer>
#include <QTableView>

namespace {

// Only the test uses the trimmed text: "   " becomes "-", while " A1 " comes back with its spaces.
QString dash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// Anything other than "card" or "transfer" gets the success colour, including cash, unknown values
// and an empty QVariant.
QColor methodTone(const QVariant &method)
{
    const QString value = method.toString();
    if (value == QLatin1String("card"))
        return UiTheme::colors().info;
    if (value == QLatin1String("transfer"))
        return UiTheme::colors().warn;
    return UiTheme::colors().success;
}

} // namespace

// The single source of method choices for the expense form, the list filter and methodLabel(), so
// a method added to PaymentMethods::paying() reaches all three.
SelectOptions ExpensesPage::methodOptions()
{
    SelectOptions options;
    for (const QString &method : PaymentMethods::paying())
        options.append({method, PaymentMethods::label(method), {}, {}});
    return options;
}

// A stored method that is no longer among the options is shown as its raw text, and an empty one
// as "-", so old rows stay readable.
QString ExpensesPage::methodLabel(const QVariant &method)
{
    for (const SelectOption &option : methodOptions())
        if (option.value.toString() == method.toString())
            return option.label;
    return dash(method.toString());
}

// A name of only spaces counts as missing, so the business name takes its place; if that is blank
// too, dash() gives "-".
QString ExpensesPage::supplierText(const SqlRow &row)
{
    const ExpenseHeader expense = ExpenseHeader::of(row);
    const QString name = expense.supplierName.trimmed();
    return dash(name.isEmpty() ? expense.supplierBusinessName : name);
}

ExpensesPage::ExpensesPage(PageSession &session, QWidget *parent)
    : ListPage(t("Expenses"), new ExpenseStore(session), parent), m_session(session)
{
    setObjectName(QStringLiteral("expensesPage"));
    DataTable *list = table();
    DataTableColumn number = DataTableColumn::make(t("Expense Number"), {}, DataTableColumn::Kind::Name);
    number.value = [](const SqlRow &row) {
        return dash(numbering::formatExpenseNumber(ExpenseHeader::of(row).number));
    };
    list->addColumn(number);
    list->addColumn(t("Title"), QStringLiteral("title"));
    list->addColumn(t("Category"), [](const SqlRow &row) { return dash(ExpenseHeader::of(row).categoryName); });
    list->addColumn(t("Supplier"), [](const SqlRow &row) { return supplierText(row); });
    DataTableColumn method = DataTableColumn::make(t("Payment Method"), {});
    method.value = [](const SqlRow &row) { return methodLabel(ExpenseHeader::of(row).paymentMethod); };
    method.width = 150;
    list->addColumn(method);
    list->addColumn(t("Amount"), [](const SqlRow &row) { return formatMoney(ExpenseHeader::of(row).amount); });
    list->addColumn(t("Expense Date"), [](const SqlRow &row) {
        return formatDate(ExpenseHeader::of(row).expenseDate).value_or(QStringLiteral("-"));
    });
    // Column 4 is the payment method, counting from 0 in the order added above: number, title,
    // category, supplier, method. Adding or moving a column before it means changing this index,
    // or the tag colours land on the wrong column.
    list->view()->setItemDelegateForColumn(
        4, new OfferTagDelegate(
               [this](int index) {
                   const SqlRows &rows = store()->data();
                   // The view may ask for an index that the store's current rows do not cover; the
                   // bounds check then yields an empty value and the default tone instead of
                   // reading past the list.
                   const QVariant value = index >= 0 && index < rows.size()
                                              ? QVariant(ExpenseHeader::of(rows.at(index)).paymentMethod)
                                              : QVariant();
                   return OfferTagDelegate::Tag{methodTone(value), {}};
               },
               list->view()));

    setShowFactory([](const SqlRow &row, QWidget *dialogParent) {
        auto *dialog = new DialogShow(t("Show Record"), dialogParent);
        const ExpenseHeader expense = ExpenseHeader::of(row);
        dialog->addRow(t("Expense Number"), dash(numbering::formatExpenseNumber(expense.number)));
        dialog->addRow(t("Title"), expense.title);
        dialog->addRow(t("Category"), dash(expense.categoryName));
        dialog->addRow(t("Supplier"), supplierText(row));
        dialog->addRow(t("Amount"), formatMoney(expense.amount));
        dialog->addRow(t("Payment Method"), methodLabel(expense.paymentMethod));
        dialog->addRow(t("Expense Date"), formatDate(expense.expenseDate).value_or(QStringLiteral("-")));
        dialog->addRow(t("Reference"), dash(expense.reference));
        dialog->addRow(t("Notes"), dash(expense.notes));
        dialog->addRow(t("Updated At"), formatRelativeTime(expense.updatedAt).value_or(QStringLiteral("-")));
        dialog->addRow(t("Created At"), formatDateTime(expense.createdAt).value_or(QStringLiteral("-")));
        return dialog;
    });
    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) -> DialogForm * {
        return new ExpenseFormDialog(m_session, &expenses(), record, dialogParent);
    });

    // Reads the right once, while the page is built, and returns a predicate that holds the
    // result. Rows are therefore not checked one by one, and a changed right takes effect when the
    // page is built again.
    const auto allowed = [](const char *permission) {
        const bool right = hasPermission(QLatin1String(permission));
        return [right](const SqlRow &) { return right; };
    };
    list->addShowAction([this](const SqlRow &row) { openShow(row); }, allowed("expenses.view"));
    // Editing goes straight to the form; only a new expense passes the shift check.
    list->addEditAction([this](const SqlRow &row) { openExpenseForm(row); }, allowed("expenses.edit"));
    RowAction remove{QStringLiteral("delete"), t("Delete Record"), KitIcons::actionIcon("DELETE"), {},
                     allowed("expenses.delete"), true};
    remove.run = [this](const SqlRow &row) {
        const ExpenseHeader expense = ExpenseHeader::of(row);
        const QString title = expense.title.trimmed();
        // An expense with a blank title is named by its id in the question, for example "#42". The
        // row is captured by value, so the confirmed delete does not depend on the reference
        // passed to this action.
        ConfirmDialog::askDelete(this, title.isEmpty() ? QStringLiteral("#") + QString::number(expense.id) : title,
                                 [this, row] { table()->deleteRow(row); });
    };
    list->addRowAction(remove);
    list->addNewButton([this] { addNew(); }, hasPermission(QStringLiteral("expenses.create")));

    m_filters = new ListFilters(*store());
    // The category select starts without options; reloadCategories() at the end of the constructor
    // fills it.
    m_filters->addSelect(QStringLiteral("category_id"), t("Category"), {})
        .addSelect(QStringLiteral("payment_method"), t("Payment Method"), methodOptions());
    auto *supplier = new FormContactSelect(QStringLiteral("supplier_id"), QStringLiteral("supplier"));
    supplier->setLabel(t("Supplier"));
    supplier->setPlaceholder(t("Supplier"));
    supplier->setMinimumWidth(200);
    m_filters->addField(supplier);
    m_filters->addDateRange();
    list->setFiltersWidget(m_filters);
    // Must come after `m_filters` is assigned, because the function looks up its select there.
    reloadCategories();
}

// Unchecked cast that relies on the constructor handing an ExpenseStore to the base class.
ExpenseStore &ExpensesPage::expenses() const
{
    return *static_cast<ExpenseStore *>(store());
}

// Called on construction and after each saved expense form, since the "+" in that form may have
// added a category meanwhile.
void ExpensesPage::reloadCategories()
{
    SelectOptions options;
    try {
        for (const SqlRow &row : m_session.store<ExpenseCategoryStore>().listActive())
            options.append({row.value("id"), row.text("name"), {}, {}});
    } catch (const std::exception &) {
        // The filter offers no category; the list itself reports a failing database.
    }
    // The cast gives null when the filter has no such field or it is of another type, and the
    // update is then skipped.
    if (auto *select = qobject_cast<FormSelect *>(m_filters->field(QStringLiteral("category_id"))))
        select->setOptions(options);
}

void ExpensesPage::addNew()
{
    // The callback may run after the page is gone. The QPointer turns null in that case, so the
    // form is opened only on a living page and only when the gate reports true.
    QPointer<ExpensesPage> self(this);
    m_session.store<ShiftStore>().requireActive([self](bool open) {
        if (open && self)
            self->openExpenseForm();
    });
}

DialogForm *ExpensesPage::openExpenseForm(const std::optional<SqlRow> &record)
{
    // openForm() may return null; then nothing is connected and the caller receives the null as
    // well.
    DialogForm *dialog = openForm(record);
    if (dialog)
        connect(dialog, &DialogForm::saved, this, [this] { reloadCategories(); });
    return dialog;
}

QWidget *ExpensesPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Expenses")});
    frame->setContent(new ExpensesPage(session, frame));
    return frame;
}
