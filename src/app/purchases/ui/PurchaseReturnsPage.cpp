/*
 * Lists purchase returns and opens details, printing and payments from a row. The constructor
 * gives the base page its list store, then sets up columns, row actions and filters; the column
 * callbacks read the raw SqlRow, mostly through PurchaseReturnHeader. Details are read again from
 * PurchaseReturnStore, whereas payments start from the list row and reload the list once something
 * is paid. create wraps the page in the dashboard frame for the router.
 */
#include "app/purchases/ui/PurchaseReturnsPage.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/ui/ManagePaymentsDialog.h"
#include "app/purchases/PurchaseHeader.h"
#include "app/purchases/PurchaseReturnListStore.h"
#include "app/purchases/PurchaseReturnStore.h"
#include "app/purchases/ui/PurchaseItemsTable.h"
#include "app/purchases/ui/PurchasePrint.h"
#include "app/purchases/ui/PurchasesPage.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/ListFilters.h"
#include "app/shell/ui/layout/DashboardLayout.h"

namespace {

QString returnNumber(const PurchaseReturnHeader &document)
{
    return numbering::formatPurchaseReturnNumber(document.number);
}

// The dash keeps the cell and the details row from looking blank when the return carries no
// purchase invoice number.
QString purchaseText(const PurchaseReturnHeader &document)
{
    return document.purchaseInvoiceNumber.isEmpty() ? QStringLiteral("-") : document.purchaseInvoiceNumber;
}

// Goes through PurchasesPage so that a supplier reads the same here as on the purchases side.
QString supplierText(const PurchaseReturnHeader &document)
{
    return PurchasesPage::supplierText(document.supplierName, document.supplierBusinessName);
}

} // namespace

PurchaseReturnsPage::PurchaseReturnsPage(PageSession &session, QWidget *parent)
    : ListPage(t("Purchases Returns"), new PurchaseReturnListStore(session), parent), m_session(session)
{
    setObjectName(QStringLiteral("purchaseReturnsPage"));
    loadSettings(session.settings());
    DataTable *list = table();
    DataTableColumn number = DataTableColumn::make(t("Return Number"), QString(), DataTableColumn::Kind::Name);
    // The number is formatted from the row when asked for, so the column is given an empty field
    // name and a value callback instead.
    number.value = [](const SqlRow &row) { return returnNumber(PurchaseReturnHeader::of(row)); };
    list->addColumn(number);
    list->addColumn(t("Purchase"), [](const SqlRow &row) { return purchaseText(PurchaseReturnHeader::of(row)); });
    list->addColumn(t("Supplier"), [](const SqlRow &row) { return supplierText(PurchaseReturnHeader::of(row)); });
    list->addColumn(t("Grand Total"),
                    [](const SqlRow &row) { return formatMoney(PurchaseReturnHeader::of(row).totals.grandTotal); });
    // The due amount is worked out from the whole row by the balance rules, not read from the
    // header's totals.
    list->addColumn(t("Due Total"), [](const SqlRow &row) { return formatMoney(balance::amountDue(row)); });
    list->addColumn(t("Return Date"), [](const SqlRow &row) {
        return formatDateTime(PurchaseReturnHeader::of(row).returnDate).value_or(QStringLiteral("-"));
    });

    // The row is ignored, so the answer is the same for each return. This one permission governs
    // viewing, printing and opening the payments dialog alike.
    const auto canView = [](const SqlRow &) { return hasPermission(QStringLiteral("purchases_returns.view")); };
    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, canView);
    list->addPrintAction([this](const SqlRow &row) { print(row); }, canView);
    list->addRowAction({QStringLiteral("payments"), t("Manage Payments"), QStringLiteral("check-circle"),
                        [this](const SqlRow &row) { openPayments(row); }, canView, false});

    // The filters work on the page's own store, the one handed to ListPage above.
    auto *filters = new ListFilters(*store());
    auto *supplier = new FormContactSelect(QStringLiteral("supplier_id"), QStringLiteral("supplier"));
    supplier->setLabel(t("Supplier"));
    supplier->setPlaceholder(t("Supplier"));
    supplier->setMinimumWidth(200);
    filters->addField(supplier);
    filters->addDateRange();
    list->setFiltersWidget(filters);
}

// Returns the open dialog without waiting for it. It deletes itself on close, so a caller must not
// keep the pointer beyond that.
QDialog *PurchaseReturnsPage::openDetails(const SqlRow &row)
{
    // Reads the return again with its joins, since the list row may be out of date. If it is no
    // longer found, the row itself is shown. The header and the balances below all come from this
    // one document, so the figures agree with each other.
    const SqlRow document = PurchaseReturnStore::findWithJoins(PurchaseReturnHeader::of(row).id).value_or(row);
    const PurchaseReturnHeader header = PurchaseReturnHeader::of(document);
    auto *dialog = new DialogShow(t("Purchase Return"), this);
    dialog->setPairsPerRow(2); // the figures two a row, so the lines below are in view
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addRow(t("Return Number"), returnNumber(header));
    dialog->addRow(t("Purchase"), purchaseText(header));
    dialog->addRow(t("Supplier"), supplierText(header));
    dialog->addRow(t("Cashier"), header.cashierName);
    dialog->addRow(t("Return Date"), formatDateTime(header.returnDate).value_or(QStringLiteral("-")));
    dialog->addRow(t("Subtotal"), formatMoney(header.totals.subtotal));
    dialog->addRow(t("Discount"), formatMoney(header.totals.discount));
    dialog->addRow(t("Grand Total"), formatMoney(header.totals.grandTotal));
    dialog->addRow(t("Paid Amount"), formatMoney(header.totals.paidAmount));
    dialog->addRow(t("Unpaid"), formatMoney(balance::documentDue(document)));
    // Two conditions guard this row: deferred payment must be enabled in the settings, and the
    // balance rules must yield a value. Otherwise the row is left out rather than shown as zero.
    if (m_session.settings().allowPaymentDeferred())
        if (const std::optional<double> previous = balance::previousBalance(document, DocumentKind::PurchaseReturn))
            dialog->addRow(t("Previous Balance"), formatMoney(*previous));
    dialog->addRow(t("Notes"), header.notes);
    dialog->addRow(t("Created At"), formatDateTime(header.createdAt).value_or(QStringLiteral("-")));
    // The lines are fetched by the header's id, and the table is built with the dialog as its
    // parent, so it goes away with it.
    dialog->addWideRow(t("Items"), PurchaseItemsTable::build(PurchaseReturnStore::findItems(header.id), false, dialog));
    dialog->open();
    return dialog;
}

QDialog *PurchaseReturnsPage::openPayments(const SqlRow &row)
{
    auto *dialog = new ManagePaymentsDialog(m_session, DocumentKind::PurchaseReturn, row,
                                            returnNumber(PurchaseReturnHeader::of(row)), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A payment changes what is due, so the list is reloaded to bring its Due Total column up to
    // date while the dialog may still be open.
    connect(dialog, &ManagePaymentsDialog::paidChanged, this, &ListPage::reload);
    dialog->open();
    return dialog;
}

// The list row is enough here, because PurchasePrint looks up the stored return and its lines by
// the row's id.
void PurchaseReturnsPage::print(const SqlRow &row)
{
    PurchasePrint::print(m_session, DocumentKind::PurchaseReturn, row, t("Purchase Return"));
}

// The location is not used, so the page opens the same way for any route parameters. The page is a
// child of the frame and is destroyed with it.
QWidget *PurchaseReturnsPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Purchases Returns")});
    frame->setContent(new PurchaseReturnsPage(session, frame));
    return frame;
}
