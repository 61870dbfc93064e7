#include "app/purchases/ui/PurchaseReturnsPage.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/ListFilters.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/ui/ManagePaymentsDialog.h"
#include "app/purchases/PurchaseReturnListStore.h"
#include "app/purchases/PurchaseReturnStore.h"
#include "app/purchases/ui/PurchaseItemsTable.h"
#include "app/purchases/ui/PurchasePrint.h"
#include "app/purchases/ui/PurchasesPage.h"
#include "app/shell/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/layout/DashboardLayout.h"

namespace {

QString returnNumber(const SqlRow &row)
{
    return numbering::formatPurchaseReturnNumber(row.value("return_number"));
}

QString purchaseText(const SqlRow &row)
{
    const QString number = row.text("purchase_invoice_number");
    return number.isEmpty() ? QStringLiteral("-") : number;
}

} // namespace

PurchaseReturnsPage::PurchaseReturnsPage(PageSession &session, QWidget *parent)
    : ListPage(t("Purchases Returns"), new PurchaseReturnListStore(session), parent), m_session(session)
{
    setObjectName(QStringLiteral("purchaseReturnsPage"));
    loadSettings(session.settings());
    DataTable *list = table();
    DataTableColumn number = DataTableColumn::make(t("Return Number"), QString(), DataTableColumn::Kind::Name);
    number.value = [](const SqlRow &row) { return returnNumber(row); };
    list->addColumn(number);
    list->addColumn(t("Purchase"), [](const SqlRow &row) { return purchaseText(row); });
    list->addColumn(t("Supplier"), [](const SqlRow &row) { return PurchasesPage::supplierText(row); });
    list->addColumn(t("Grand Total"), [](const SqlRow &row) { return formatMoney(row.value("grand_total")); });
    list->addColumn(t("Due Total"), [](const SqlRow &row) { return formatMoney(balance::amountDue(row)); });
    list->addColumn(t("Return Date"),
                    [](const SqlRow &row) { return formatDateTime(row.value("return_date")).value_or(QStringLiteral("-")); });

    const auto canView = [](const SqlRow &) { return hasPermission(QStringLiteral("purchases_returns.view")); };
    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, canView);
    list->addPrintAction([this](const SqlRow &row) { print(row); }, canView);
    list->addRowAction({QStringLiteral("payments"), t("Manage Payments"), QStringLiteral("check-circle"),
                        [this](const SqlRow &row) { openPayments(row); }, canView, false});

    auto *filters = new ListFilters(*store());
    auto *supplier = new FormContactSelect(QStringLiteral("supplier_id"), QStringLiteral("supplier"));
    supplier->setLabel(t("Supplier"));
    supplier->setPlaceholder(t("Supplier"));
    supplier->setMinimumWidth(200);
    filters->addField(supplier);
    filters->addDateRange();
    list->setFiltersWidget(filters);
}

QDialog *PurchaseReturnsPage::openDetails(const SqlRow &row)
{
    const SqlRow document = PurchaseReturnStore::findWithJoins(row.value("id")).value_or(row);
    auto *dialog = new DialogShow(t("Purchase Return"), this);
    dialog->setPairsPerRow(2); // the figures two a row, so the lines below are in view
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const auto money = [&](const char *column) { return formatMoney(document.value(QLatin1String(column))); };
    dialog->addRow(t("Return Number"), returnNumber(document));
    dialog->addRow(t("Purchase"), purchaseText(document));
    dialog->addRow(t("Supplier"), PurchasesPage::supplierText(document));
    dialog->addRow(t("Cashier"), document.text("cashier_name"));
    dialog->addRow(t("Return Date"), formatDateTime(document.value("return_date")).value_or(QStringLiteral("-")));
    dialog->addRow(t("Subtotal"), money("subtotal"));
    dialog->addRow(t("Discount"), money("discount"));
    dialog->addRow(t("Grand Total"), money("grand_total"));
    dialog->addRow(t("Paid Amount"), money("paid_amount"));
    dialog->addRow(t("Unpaid"), formatMoney(balance::documentDue(document)));
    if (m_session.settings().allowPaymentDeferred())
        if (const std::optional<double> previous = balance::previousBalance(document, QStringLiteral("purchase_return")))
            dialog->addRow(t("Previous Balance"), formatMoney(*previous));
    dialog->addRow(t("Notes"), document.text("notes"));
    dialog->addRow(t("Created At"), formatDateTime(document.value("created_at")).value_or(QStringLiteral("-")));
    dialog->addWideRow(t("Items"), PurchaseItemsTable::build(PurchaseReturnStore::findItems(document.value("id")), false, dialog));
    dialog->open();
    return dialog;
}

QDialog *PurchaseReturnsPage::openPayments(const SqlRow &row)
{
    auto *dialog = new ManagePaymentsDialog(m_session, QStringLiteral("purchase_return"), row, returnNumber(row), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ManagePaymentsDialog::paidChanged, this, &ListPage::reload);
    dialog->open();
    return dialog;
}

void PurchaseReturnsPage::print(const SqlRow &row)
{
    PurchasePrint::print(m_session, QStringLiteral("purchase_return"), row, t("Purchase Return"));
}

QWidget *PurchaseReturnsPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Purchases Returns")});
    frame->setContent(new PurchaseReturnsPage(session, frame));
    return frame;
}
