/*
 * Lays out the fields of an expense and checks the amount before a save. The category select is
 * filled by reloadCategories(), once at the end of construction and again whenever a category form
 * opened from here reports a save. That second call carries the new id, which becomes the selected
 * category. Category reads and the nested form use the session's category store, while the expense
 * itself goes through the store given to the constructor.
 */
#include "app/operations/ui/ExpenseFormDialog.h"

#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/operations/ExpenseCategoryStore.h"
#include "app/operations/ExpenseStore.h"
#include "app/operations/ui/ExpenseCategoriesPage.h"
#include "app/operations/ui/ExpensesPage.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormDate.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/KitIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

ExpenseFormDialog::ExpenseFormDialog(PageSession &session, ExpenseStore *store, std::optional<SqlRow> record,
                                     QWidget *parent)
    : DialogForm(store, std::move(record), parent), m_session(session)
{
    setObjectName(QStringLiteral("expenseForm"));
    // The label belongs to the base dialog and is looked up by object name; if none is found, the
    // text is simply not set.
    if (auto *line = findChild<QLabel *>(QStringLiteral("dialogSubtitle")))
        line->setText(isEditing() ? t("Update the information and save your changes") : t("Record a business expense"));

    auto *title = addField(new FormInput(QStringLiteral("title")), 2);
    title->setLabel(t("Title"));
    title->setRequired(true);

    m_category = new FormSelect(QStringLiteral("category_id"));
    m_category->setLabel(t("Category"));
    m_category->setRequired(true);
    m_category->setPlaceholder(t("Category"));
    // The select and the "+" button share one cell of the form, so they are wrapped in a host
    // widget with its own row layout.
    auto *host = new QWidget;
    auto *line = new QHBoxLayout(host);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(m_category, 1, Qt::AlignTop);
    // Without this right the button is never created and `m_addCategory` stays null, so callers of
    // addCategoryButton() must check for that.
    if (hasPermission(QStringLiteral("expense_categories.create"))) {
        m_addCategory = new QToolButton;
        m_addCategory->setObjectName(QStringLiteral("addCategory"));
        m_addCategory->setIcon(KitIcons::icon(QStringLiteral("plus")));
        m_addCategory->setToolTip(t("Add New"));
        m_addCategory->setFixedSize(40, 40);
        connect(m_addCategory, &QToolButton::clicked, this, [this] { openCategoryForm(); });
        // Level with the select under its label.
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, 27, 0, 0);
        column->addWidget(m_addCategory);
        column->addStretch();
        line->addLayout(column);
    }
    // Passes the select as the field and the host as the widget around it, because the select
    // already sits in the host's layout.
    addFieldIn(m_category, host);

    auto *method = addField(new FormSelect(QStringLiteral("payment_method")));
    method->setLabel(t("Payment Method"));
    method->setRequired(true);
    method->setOptions(ExpensesPage::methodOptions());

    auto *amount = addField(new FormNumber(QStringLiteral("amount")));
    amount->setLabel(t("Amount"));
    amount->setRequired(true);

    auto *date = addField(new FormDate(QStringLiteral("expense_date")));
    date->setLabel(t("Expense Date"));
    date->setRequired(true);

    auto *supplier = addField(new FormContactSelect(QStringLiteral("supplier_id"), QStringLiteral("supplier")), 2);
    supplier->setLabel(t("Supplier"));
    supplier->setPlaceholder(t("Supplier"));

    addField(new FormInput(QStringLiteral("reference")), 2)->setLabel(t("Reference"));
    addField(new FormTextarea(QStringLiteral("notes"), 500), 2)->setLabel(t("Notes"));

    // The payment method default has to match an option value from methodOptions() to show up as
    // selected.
    setDefaults({{"payment_method", QStringLiteral("cash")}, {"amount", 0}, {"expense_date", stamp::todayLocal()}});
    setFailureStyle(FailureStyle::Alert);
    setRules([this](const CheckedMap &form) {
        QHash<QString, QString> errors;
        const QVariant typed = form.value(QStringLiteral("amount"));
        if (!typed.isNull()) {
            bool ok = false;
            const double value = typed.toDouble(&ok);
            if (!ok || !std::isfinite(value) || value < 0)
                errors.insert(QStringLiteral("amount"),
                              t(QStringLiteral("validate.numeric"), {{QStringLiteral("field"), field("amount")->title()}}));
        }
        return errors;
    });
    // Runs last because it works on `m_category`, which must exist by then.
    reloadCategories();
}

// An id in `chosen` wins over the current selection. After saving a category with id 12 while 5
// was selected, `kept` is 12; called without an argument, it stays 5.
void ExpenseFormDialog::reloadCategories(const QVariant &chosen)
{
    SelectOptions options;
    try {
        for (const SqlRow &row : m_session.store<ExpenseCategoryStore>().listActive())
            options.append({row.value("id"), row.text("name"), {}, {}});
    } catch (const std::exception &) {
        // The select stays empty; the save names the missing category.
    }
    // Read before setOptions(), so the selection is known independently of what replacing the
    // options does to it.
    const QVariant kept = chosen.isValid() && !chosen.isNull() ? chosen : m_category->value();
    m_category->setOptions(options);
    if (kept.isValid() && !kept.isNull())
        m_category->setValue(kept);
}

// Does not check the right itself; the "+" button that leads here exists only for users who have
// it.
DialogForm *ExpenseFormDialog::openCategoryForm()
{
    DialogForm *dialog = ExpenseCategoriesPage::createForm(&m_session.store<ExpenseCategoryStore>(), std::nullopt, this);
    // The dialog deletes itself on closing, so the returned pointer must not be kept beyond that.
    // open() returns at once, which is why the new id arrives through the saved signal and not as
    // a result.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &DialogForm::saved, this, [this](qint64 id) { reloadCategories(id); });
    dialog->open();
    return dialog;
}
