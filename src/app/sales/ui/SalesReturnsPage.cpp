/*
 * Builds the list of sales returns on the shared list page and opens its dialogs. The constructor
 * sets up the columns, row actions and new button, then the filters. Columns and details both read
 * a raw row through SaleReturnHeader and the same small helpers, so a return is named alike in
 * both. Details and payments start from the row the list holds, while printing reads the return
 * again by id. The payments dialog and the return without an invoice both end in a reload of the
 * list.
 */
#include "app/sales/ui/SalesReturnsPage.h"

#include "app/core/AppError.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/ui/ManagePaymentsDialog.h"
#include "app/payments/ui/PaymentMethodOptions.h"
#include "app/rules/Formatting.h"
#include "app/sales/SaleReturnHeader.h"
#include "app/sales/SaleReturnPrint.h"
#include "app/sales/SaleReturnStore.h"
#include "app/sales/ui/DocumentItemsTable.h"
#include "app/sales/ui/RefundWithoutInvoiceDialog.h"
#include "app/sales/ui/TotalsRows.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ListFilters.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QPushButton>

namespace {

// The first name that isn't empty wins: an empty customer name with the business name "Corner
// Shop" gives "Corner Shop", and two empty names give the walk-in label.
QString customerOf(const SqlRow &row)
{
    const SaleReturnHeader header = SaleReturnHeader::of(row);
    for (const QString &name : {header.customerName, header.customerBusinessName})
        if (!name.isEmpty())
            return name;
    return t("Walk-in customer");
}

// Asks hasSale() before the invoice number is formatted, as a return made without an invoice has
// no sale to take a number from.
QString saleOf(const SqlRow &row)
{
    const SaleReturnHeader header = SaleReturnHeader::of(row);
    return header.hasSale() ? numbering::formatInvoiceNumber(header.saleInvoiceNumber) : t("Without Invoice");
}

// Turns the item rows into the variant maps DocumentItemsTable is built from, in the same order;
// no rows give an empty list.
QList<QVariantMap> maps(const SqlRows &rows)
{
    QList<QVariantMap> list;
    for (const SqlRow &row : rows)
        list.append(row.toMap());
    return list;
}

} // namespace

SalesReturnsPage::SalesReturnsPage(PageSession &session, QWidget *parent)
    : ListPage(t("Sales Returns"), &session.store<SaleReturnStore>(), parent), m_session(session)
{
    setObjectName(QStringLiteral("salesReturnsPage"));
    loadSettings(session.settings());
    // The column functions below copy this number, because they run after the constructor has
    // returned and a reference to the local would dangle. They keep the rounding read here for as
    // long as they live.
    const int digits = session.settings().roundingDigits();
    DataTable *list = table();
    DataTableColumn number = DataTableColumn::make(t("Return Number"), QString(), DataTableColumn::Kind::Name);
    number.value = [](const SqlRow &row) {
        return numbering::formatSaleReturnNumber(SaleReturnHeader::of(row).number);
    };
    list->addColumn(number);
    list->addColumn(t("Sale"), [](const SqlRow &row) { return saleOf(row); });
    list->addColumn(t("Customer"), [](const SqlRow &row) { return customerOf(row); });
    list->addColumn(t("Payment Method"), [](const SqlRow &row) {
        return PaymentMethodOptions::label(SaleReturnHeader::of(row).paymentMethod);
    });
    list->addColumn(t("Grand Total"), [digits](const SqlRow &row) {
        return formatMoney(SaleReturnHeader::of(row).totals.grandTotal, digits, QString());
    });
    // The due amount is worked out from the whole row by balance::amountDue, not taken from the
    // header's totals like the grand total.
    list->addColumn(t("Due Total"), [digits](const SqlRow &row) { return formatMoney(balance::amountDue(row), digits, QString()); });
    list->addColumn(t("Return Date"), [](const SqlRow &row) {
        return formatDateTime(SaleReturnHeader::of(row).returnDate).value_or(QStringLiteral("-"));
    });

    // The row is ignored, as the right doesn't depend on the return. Being a function, it looks
    // the permission up whenever it is called, while the create right below is looked up once,
    // when the button is added.
    const auto mayView = [](const SqlRow &) { return hasPermission(QStringLiteral("sales_returns.view")); };
    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, mayView);
    list->addPrintAction([this](const SqlRow &row) { printReturn(row); });
    list->setRowActionLabel(QStringLiteral("print"), [](const SqlRow &) { return t("Print Invoice"); });
    list->addRowAction({QStringLiteral("payments"), t("Manage Payments"), QStringLiteral("check-circle"),
                        [this](const SqlRow &row) { openPayments(row); }, mayView});

    QPushButton *newReturn = list->addNewButton([this] { openWithoutInvoice(); }, hasPermission(QStringLiteral("sales_returns.create")));
    newReturn->setText(t("Return Without Invoice"));
    newReturn->setObjectName(QStringLiteral("returnWithoutInvoice"));
    newReturn->setIcon(KitIcons::icon(QStringLiteral("refresh"), {}, 16));
    buildFilters();
}

void SalesReturnsPage::buildFilters()
{
    auto *filters = new ListFilters(*store());
    auto *customer = new FormContactSelect(QStringLiteral("customer_id"), QStringLiteral("customer"));
    customer->setLabel(t("Customer"));
    customer->setPlaceholder(t("Customer"));
    customer->setMinimumWidth(200);
    filters->addField(customer);
    // The branch choice is added only when the settings allow branches, and it offers just the
    // branches that assigned() returns.
    if (m_session.settings().allowBranches()) {
        SelectOptions branches;
        for (const SqlRow &branch : m_session.branches().assigned())
            branches.append({branch.value("id"), branch.text("name"), {}, {}});
        filters->addSelect(QStringLiteral("branch_id"), t("Branch"), branches);
    }
    filters->addDateRange();
    table()->setFiltersWidget(filters);
}

// Returns the dialog already open: open() doesn't wait for it to close. The dialog deletes itself
// on closing, so a caller must not use the pointer after that.
QDialog *SalesReturnsPage::openDetails(const SqlRow &saleReturn)
{
    const SettingStore &settings = m_session.settings();
    const int digits = settings.roundingDigits();
    const auto money = [digits](const QVariant &value) { return formatMoney(value, digits, QString()); };
    auto *dialog = new DialogShow(t("Sales Return"), this);
    dialog->setObjectName(QStringLiteral("saleReturnDetails"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const SaleReturnHeader header = SaleReturnHeader::of(saleReturn);
    dialog->addRow(t("Return Number"), numbering::formatSaleReturnNumber(header.number));
    dialog->addRow(t("Sale"), saleOf(saleReturn));
    dialog->addRow(t("Customer"), customerOf(saleReturn));
    dialog->addRow(t("Cashier"), header.cashierName.isEmpty() ? QStringLiteral("-") : header.cashierName);
    dialog->addRow(t("Return Date"), formatDateTime(header.returnDate).value_or(QStringLiteral("-")));
    dialog->addRow(t("Payment Method"), PaymentMethodOptions::label(header.paymentMethod));
    addTotalsRows(*dialog, header.totals, money);
    dialog->addRow(t("Unpaid"), money(balance::documentDue(saleReturn)));
    // Needs both the deferred payment setting and a value from previousBalance. A balance of 0 is
    // still a value and gets its row; only an empty optional leaves the row out.
    if (settings.allowPaymentDeferred())
        if (const std::optional<double> previous = balance::previousBalance(saleReturn, DocumentKind::SaleReturn))
            dialog->addRow(t("Previous Balance"), money(*previous));
    dialog->addRow(t("Notes"), header.notes.isEmpty() ? QStringLiteral("-") : header.notes);
    dialog->addRow(t("Created At"), formatDateTime(header.createdAt).value_or(QStringLiteral("-")));
    // If the items can't be read, the error is shown as a toast and the dialog still opens with
    // the rows above, just without the items.
    try {
        dialog->addWidgetRow(t("Items"), new DocumentItemsTable(maps(SaleReturnStore::findItems(header.id)), digits));
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    dialog->open();
    return dialog;
}

void SalesReturnsPage::printReturn(const SqlRow &saleReturn)
{
    try {
        // Read again so that the print follows the return as stored now, not as the list last
        // loaded it. When no row is found, the list's own row is printed instead.
        const std::optional<SqlRow> fresh = SaleReturnStore::findWithJoins(SaleReturnHeader::of(saleReturn).id);
        SaleReturnPrint::print(m_session, fresh ? *fresh : saleReturn, t("Sales Return"), QStringLiteral("preview"));
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

QDialog *SalesReturnsPage::openPayments(const SqlRow &saleReturn)
{
    auto *dialog =
        new ManagePaymentsDialog(m_session, DocumentKind::SaleReturn, saleReturn,
                                 numbering::formatSaleReturnNumber(SaleReturnHeader::of(saleReturn).number), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A changed payment alters the due amount, so the list is loaded again. With the page as
    // receiver, Qt drops the connection if the page is destroyed first.
    connect(dialog, &ManagePaymentsDialog::paidChanged, this, &ListPage::reload);
    dialog->open();
    return dialog;
}

// The row handed to the callback isn't used, since the whole list is reloaded rather than one row
// added.
void SalesReturnsPage::openWithoutInvoice()
{
    RefundWithoutInvoiceDialog::openGated(m_session, this, [this](const SqlRow &) { reload(); });
}

// The page is made a child of the frame, so deleting the returned widget deletes both. The page
// keeps a reference to the session, which must outlive it.
QWidget *SalesReturnsPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Sales Returns")});
    frame->setContent(new SalesReturnsPage(session, frame));
    return frame;
}
