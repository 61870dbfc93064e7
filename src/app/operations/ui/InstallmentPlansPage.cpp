/*
 * Shows the installment plans as a list and opens the dialogs that work on them. The list rows
 * already carry the payment count, share total and product count, so cells are formatted without
 * further queries. Row actions and the New button call openPlanForm, openAssign or openDetails,
 * and saving in the first two reloads the list. The details dialog also loads the plan's payments
 * and products, which the row holds only as counts.
 */
#include "app/operations/ui/InstallmentPlansPage.h"

#include "app/i18n/Translator.h"
#include "app/offers/ui/AssignProductsDialog.h"
#include "app/shell/ui/OfferTagDelegate.h"
#include "app/operations/InstallmentPlanListStore.h"
#include "app/operations/InstallmentPlanRules.h"
#include "app/operations/InstallmentPlanStore.h"
#include "app/operations/ui/InstallmentPlanDialog.h"
#include "app/shell/ui/ListFilters.h"
#include "app/operations/ui/ScheduleBuilder.h"
#include "app/shell/ui/StatusTag.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QGridLayout>
#include <QLabel>
#include <QTableView>

namespace {

QString percentCell(const QVariant &value)
{
    return QString::number(value.toDouble(), 'g', 6) + QStringLiteral(" %");
}

// Shows a dash when the formatter returns no value.
QString relative(const QVariant &value)
{
    return formatRelativeTime(value).value_or(QStringLiteral("-"));
}

QString dateTime(const QVariant &value)
{
    return formatDateTime(value).value_or(QStringLiteral("-"));
}

// "#", "Description", "Due After", "Share %" of each payment, or "No Data".
QWidget *scheduleTable(const QList<installment::PlanItem> &items, QWidget *parent)
{
    if (items.isEmpty())
        return new QLabel(t("No Data"), parent);
    auto *box = new QWidget(parent);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    const QStringList headers{QStringLiteral("#"), t("Description"), t("Due After"), t("Share %")};
    for (int c = 0; c < headers.size(); ++c) {
        auto *head = new QLabel(headers.at(c), box);
        head->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(UiTheme::colors().muted.name()));
        grid->addWidget(head, 0, c);
    }
    for (int i = 0; i < items.size(); ++i) {
        const installment::PlanItem &item = items.at(i);
        // Eight significant digits keep a share such as 33.3333 in full. A payment without a label
        // gets the translated word for an installment.
        const QStringList cells{QString::number(i + 1), item.label.isEmpty() ? t("Installment") : item.label,
                                QStringLiteral("%1 %2").arg(item.dueAfterValue).arg(ScheduleBuilder::unitLabel(item.dueAfterType)),
                                QString::number(item.sharePercent, 'g', 8) + QStringLiteral(" %")};
        for (int c = 0; c < cells.size(); ++c)
            grid->addWidget(new QLabel(cells.at(c), box), i + 1, c);
    }
    return box;
}

// Lays the product names out three to a row: the fifth product (i = 4) goes to row 1, column 1.
// With no products a plain text label takes the place of the grid.
QWidget *productChips(const SqlRows &products, QWidget *parent)
{
    if (products.isEmpty())
        return new QLabel(t("No products selected"), parent);
    auto *box = new QWidget(parent);
    auto *flow = new QGridLayout(box);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacing(6);
    for (int i = 0; i < products.size(); ++i)
        flow->addWidget(new StatusTag(products.at(i).text("name"), UiTheme::colors().primary, box), i / 3, i % 3);
    return box;
}

} // namespace

// Works from the row's payments_count and shares_total, so no payments are loaded. A plan with
// three payments whose shares are off reads `3  ⚠`, otherwise `3`.
QString InstallmentPlansPage::paymentsText(const SqlRow &plan)
{
    const int count = int(plan.toInt("payments_count"));
    const bool off = planrules::sharesOff(plan.toDouble("shares_total"), count);
    return off ? QStringLiteral("%1  ⚠").arg(count) : QString::number(count);
}

// Must use the same sharesOff test and inputs as paymentsText, so that the mark and its
// explanation appear together.
QString InstallmentPlansPage::paymentsToolTip(const SqlRow &plan)
{
    const bool off = planrules::sharesOff(plan.toDouble("shares_total"), int(plan.toInt("payments_count")));
    return off ? t("The shares should add up to 100%.") : QString();
}

// Hands a newly created list store to ListPage, then sets up columns, row actions and filters. The
// order of the add calls is the order of the columns, which the delegate index below relies on.
InstallmentPlansPage::InstallmentPlansPage(PageSession &session, QWidget *parent)
    : ListPage(t("Installment Plans"), new InstallmentPlanListStore(session), parent), m_session(session)
{
    setObjectName(QStringLiteral("installmentPlansPage"));
    loadSettings(session.settings());
    DataTable *list = table();
    list->addNameColumn(t("Plan Name"));
    list->addColumn(t("Down Payment %"), [](const SqlRow &row) { return percentCell(row.value("down_payment_percent")); });
    list->addColumn(t("Interest %"), [](const SqlRow &row) { return percentCell(row.value("interest_percent")); });
    DataTableColumn payments = DataTableColumn::make(t("Payments"), QString());
    payments.value = [](const SqlRow &row) { return paymentsText(row); };
    payments.toolTip = [](const SqlRow &row) { return paymentsToolTip(row); };
    list->addColumn(payments);
    DataTableColumn products;
    products.title = t("Products");
    products.value = [](const SqlRow &row) { return QString::number(row.toInt("products_count")); };
    products.width = 110;
    list->addColumn(products);
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Updated At"), [](const SqlRow &row) { return relative(row.value("updated_at")); });
    list->addColumn(t("Created At"), [](const SqlRow &row) { return dateTime(row.value("created_at")); });
    // Counting the name column as 0, the products count is column 4. A column added or removed
    // before it means changing this number, or the tag is painted on another column.
    list->view()->setItemDelegateForColumn(
        4, new OfferTagDelegate([](int) { return OfferTagDelegate::Tag{UiTheme::colors().info, {}}; }, list->view()));

    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, rowRight("installment_plans.view"));
    list->addEditAction([this](const SqlRow &row) { openPlanForm(row); }, rowRight("installment_plans.edit"));
    // Assigning products has no right of its own; it goes by the edit right.
    list->addRowAction({QStringLiteral("assign"), t("Assign Products"), QStringLiteral("plus"),
                        [this](const SqlRow &row) { openAssign(row); }, rowRight("installment_plans.edit"), false});
    list->addDeleteAction(rowRight("installment_plans.delete"));
    list->addNewButton([this] { openPlanForm(); }, hasPermission(QStringLiteral("installment_plans.create")));

    auto *filters = new ListFilters(*store());
    filters->addActiveState().addDateRange();
    list->setFiltersWidget(filters);
}

// Without a plan the form creates one; with a plan it edits that row. open returns at once, so the
// result arrives through the saved signal. The dialog deletes itself on close, so callers must not
// keep the returned pointer beyond that.
QDialog *InstallmentPlansPage::openPlanForm(const std::optional<SqlRow> &plan)
{
    auto *dialog = new InstallmentPlanDialog(m_session, plan, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &InstallmentPlanDialog::saved, this, &ListPage::reload);
    dialog->open();
    return dialog;
}

// Gives the assign dialog two closures, one that loads the plan's products and one that saves the
// chosen ids, so the link to installment plans stays here.
QDialog *InstallmentPlansPage::openAssign(const SqlRow &plan)
{
    InstallmentPlanStore &plans = m_session.store<InstallmentPlanStore>();
    // The id is copied into the closures because they can run after this function has returned,
    // when the referenced row may no longer exist.
    const QVariant id = plan.value("id");
    ProductAssignment assignment{[id] { return InstallmentPlanStore::loadAssignedProducts(id); },
                                 [&plans, id](const QList<qint64> &ids) {
                                     QVariantList values;
                                     for (qint64 productId : ids)
                                         values.append(productId);
                                     plans.syncPlanProducts(id, values);
                                 },
                                 QString::fromLatin1(tr_key("Assign this installment plan to products. Search by name{codes}."))};
    auto *dialog = new AssignProductsDialog(std::move(assignment), OfferProductLookup::catalogue(), plan, this);
    connect(dialog, &AssignProductsDialog::saved, this, &ListPage::reload);
    dialog->open();
    return dialog;
}

QDialog *InstallmentPlansPage::openDetails(const SqlRow &plan)
{
    auto *dialog = new DialogShow(t("Show Record"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addRow(t("ID"), plan.text("id"));
    dialog->addRow(t("Plan Name"), plan.text("name"));
    dialog->addRow(t("Down Payment %"), percentCell(plan.value("down_payment_percent")));
    dialog->addRow(t("Interest %"), percentCell(plan.value("interest_percent")));
    dialog->addRow(t("Payments"), QString::number(plan.toInt("payments_count")));
    dialog->addRow(t("Notes"), plan.text("notes"));
    dialog->addWidgetRow(t("Is Active"), new ActiveState(plan.value("is_active")));
    dialog->addRow(t("Updated At"), relative(plan.value("updated_at")));
    dialog->addRow(t("Created At"), dateTime(plan.value("created_at")));
    // If a load throws, a toast reports it and the dialog still opens with the rows added so far.
    // Both loads share one try, so a failed payments load skips the products too.
    try {
        dialog->addWidgetRow(t("Payment Schedule"), scheduleTable(InstallmentPlanStore::loadPayments(plan.value("id")), dialog));
        dialog->addWidgetRow(t("Products"), productChips(InstallmentPlanStore::loadAssignedProducts(plan.value("id")), dialog));
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    dialog->open();
    return dialog;
}

// Page factory for the router. The page becomes the content of a new DashboardLayout, which is its
// parent and is what the caller gets. The route location is ignored.
QWidget *InstallmentPlansPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Installment Plans")});
    frame->setContent(new InstallmentPlansPage(session, frame));
    return frame;
}
