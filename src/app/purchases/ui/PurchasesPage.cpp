/*
 * Fills the inherited list page with purchase columns, row actions and filters, and turns each
 * action into a dialog or a print job. Cell texts and colours are worked out from the row through
 * PurchaseHeader, so the page keeps no purchase data of its own beyond its store. Dialogs that
 * save or change payments signal back to reload, which brings the list up to date. New purchases
 * and refunds pass the shift gate, whose answer may come during the call or after it; a shared
 * GateState tells the two cases apart. The static create wraps the page in the dashboard layout
 * for the router.
 */
#include "app/purchases/ui/PurchasesPage.h"

#include "app/data/DocumentNumbers.h"
#include "app/data/PurchaseStatus.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/ui/ManagePaymentsDialog.h"
#include "app/printing/ui/PurchaseLabelsOpener.h"
#include "app/purchases/PurchaseHeader.h"
#include "app/purchases/PurchaseListStore.h"
#include "app/purchases/PurchaseStore.h"
#include "app/purchases/ui/PurchaseFormDialog.h"
#include "app/purchases/ui/PurchaseItemsTable.h"
#include "app/purchases/ui/PurchasePrint.h"
#include "app/purchases/ui/PurchaseRefundDialog.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/ListFilters.h"
#include "app/shell/ui/OfferTagDelegate.h"
#include "app/shell/ui/StatusTag.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QPointer>

#include <memory>
#include <QTableView>

namespace {

// formatDate gives an optional; when it holds nothing, the cell shows a dash instead of staying
// blank.
QString dateText(const QVariant &value)
{
    return formatDate(value).value_or(QStringLiteral("-"));
}

// Shared by a method that asks the shift gate and the callback it passes. It lives in a shared_ptr
// because the callback may run after that method has returned and its locals are gone.
struct GateState
{
    // Set once requireActive has returned. A callback that finds it true is running late, when no
    // caller is waiting for the dialog.
    bool answered = false;
    // Filled only when the gate answers during the call; otherwise it stays null, and null is what
    // the caller gets.
    QDialog *opened = nullptr;
};

bool isReceived(const SqlRow &row)
{
    return PurchaseHeader::of(row).isReceived();
}

} // namespace

// The list column, the details and the payments dialog take the reference from here, so a purchase
// carries the same number in each of them.
QString PurchasesPage::numberText(const SqlRow &purchase)
{
    const PurchaseHeader header = PurchaseHeader::of(purchase);
    return numbering::purchaseReference(header.invoiceNumber, header.id);
}

QString PurchasesPage::supplierText(const QString &name, const QString &businessName)
{
    if (!name.isEmpty())
        return name;
    return businessName.isEmpty() ? QStringLiteral("-") : businessName;
}

// Compares with the stored text of the status, not the translated one. A value that is neither
// received nor cancelled, even an empty one, reads as Draft; statusTone falls through in the same
// way, so the two must be changed together.
QString PurchasesPage::statusText(const QString &status)
{
    if (status == storedText(PurchaseStatus::Received))
        return t("Received");
    if (status == storedText(PurchaseStatus::Cancelled))
        return t("Cancelled");
    return t("Draft");
}

QColor PurchasesPage::statusTone(const QString &status)
{
    if (status == storedText(PurchaseStatus::Received))
        return UiTheme::colors().success;
    if (status == storedText(PurchaseStatus::Cancelled))
        return UiTheme::colors().danger;
    return UiTheme::colors().warn;
}

PurchasesPage::PurchasesPage(PageSession &session, QWidget *parent)
    : ListPage(t("Purchases"), new PurchaseListStore(session), parent), m_session(session)
{
    setObjectName(QStringLiteral("purchasesPage"));
    loadSettings(session.settings());
    DataTable *list = table();
    DataTableColumn number = DataTableColumn::make(t("Invoice Number"), QString(), DataTableColumn::Kind::Name);
    // Computed from the whole row, because the reference is made from both the invoice number and
    // the id.
    number.value = [](const SqlRow &row) { return numberText(row); };
    list->addColumn(number);
    list->addColumn(t("Supplier"), [](const SqlRow &row) {
        const PurchaseHeader purchase = PurchaseHeader::of(row);
        return supplierText(purchase.supplierName, purchase.supplierBusinessName);
    });
    DataTableColumn status;
    status.title = t("Status");
    status.value = [](const SqlRow &row) { return statusText(PurchaseHeader::of(row).status); };
    status.width = 120;
    list->addColumn(status);
    list->addColumn(t("Grand Total"),
                    [](const SqlRow &row) { return formatMoney(PurchaseHeader::of(row).totals.grandTotal); });
    list->addColumn(t("Due Total"), [](const SqlRow &row) { return formatMoney(balance::amountDue(row)); });
    list->addColumn(t("Purchase Date"),
                    [](const SqlRow &row) { return dateText(PurchaseHeader::of(row).purchaseDate); });
    list->addColumn(t("Created At"), [](const SqlRow &row) { return dateText(PurchaseHeader::of(row).createdAt); });
    // The delegate passes only a row index, so the row is looked up in the store's current data.
    // An index outside it, such as 5 when three rows are loaded, gives an empty row instead of
    // reading past the end.
    const auto rowAt = [this](int index) {
        const SqlRows &rows = store()->data();
        return index >= 0 && index < rows.size() ? rows.at(index) : SqlRow();
    };
    // Column 2 is Status, counting the addColumn calls above from 0. Adding or moving a column
    // before it means changing this number, or the tag lands on another column. The view does not
    // own its delegates, so the view is also passed as parent.
    list->view()->setItemDelegateForColumn(
        2, new OfferTagDelegate(
               [rowAt](int index) {
                   return OfferTagDelegate::Tag{statusTone(PurchaseHeader::of(rowAt(index)).status), {}};
               },
               list->view()));

    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, rowRight("purchases.view"));
    list->addPrintAction([this](const SqlRow &row) { print(row); }, rowRight("purchases.view"));
    // The barcode setting is read once, while the page is built, and decides whether the action
    // exists. The opener and the two permissions are checked in the predicate, which runs later.
    if (session.settings().allowBarcode())
        list->addRowAction({QStringLiteral("labels"), t("Print Barcode Labels"), QStringLiteral("barcode"),
                            [this](const SqlRow &row) { printLabels(row); },
                            [](const SqlRow &) {
                                return PurchaseLabelsOpener::installed() && hasPermission(QStringLiteral("purchases.view")) &&
                                       hasPermission(QStringLiteral("barcode_labels.view"));
                            },
                            false});
    list->addRowAction({QStringLiteral("refund"), t("Refund"), QStringLiteral("refresh"),
                        [this](const SqlRow &row) { openRefund(row); },
                        [](const SqlRow &row) { return isReceived(row) && hasPermission(QStringLiteral("purchases_returns.create")); },
                        false});
    list->addRowAction({QStringLiteral("payments"), t("Manage Payments"), QStringLiteral("check-circle"),
                        [this](const SqlRow &row) { openPayments(row); },
                        [](const SqlRow &row) { return isReceived(row) && hasPermission(QStringLiteral("purchases.view")); },
                        false});
    // The predicate here and visible below are separate conditions: a received purchase does not
    // show Edit, while other rows still need the create permission and a purchase that
    // PurchaseStore calls editable.
    RowAction edit{QStringLiteral("edit"), t("Edit"), QStringLiteral("pencil"),
                   [this](const SqlRow &row) { openForm(row); },
                   [](const SqlRow &row) { return hasPermission(QStringLiteral("purchases.create")) && PurchaseStore::isEditable(row); },
                   false};
    edit.visible = [](const SqlRow &row) { return !isReceived(row); };
    list->addRowAction(edit);
    // Called without a purchase, openForm takes the path through the shift gate.
    list->addNewButton([this] { openForm(); }, hasPermission(QStringLiteral("purchases.create")));

    // Built on the same store the table shows, so a filter acts on this page's list.
    auto *filters = new ListFilters(*store());
    // Each option carries the stored status text as its value and the translation as its label, so
    // what is filtered on does not depend on the interface language.
    filters->addSelect(QStringLiteral("status"), t("Status"),
                       {{QString(storedText(PurchaseStatus::Draft)), t("Draft"), {}, {}},
                        {QString(storedText(PurchaseStatus::Received)), t("Received"), {}, {}},
                        {QString(storedText(PurchaseStatus::Cancelled)), t("Cancelled"), {}, {}}});
    auto *supplier = new FormContactSelect(QStringLiteral("supplier_id"), QStringLiteral("supplier"));
    supplier->setLabel(t("Supplier"));
    supplier->setPlaceholder(t("Supplier"));
    supplier->setMinimumWidth(200);
    filters->addField(supplier);
    filters->addDateRange();
    list->setFiltersWidget(filters);
}

QDialog *PurchasesPage::openForm(const std::optional<SqlRow> &purchase)
{
    // Captures the purchase by value: for a new one the gate may run this after openForm has
    // returned, when the caller's reference may no longer be valid.
    const auto open = [this, purchase]() -> QDialog * {
        auto *dialog = new PurchaseFormDialog(m_session, purchase, this);
        // The dialog deletes itself when closed, so a caller must not keep the returned pointer
        // beyond that.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &PurchaseFormDialog::saved, this, &ListPage::reload);
        // QDialog::open returns at once without waiting for the user, so formOpened is sent while
        // the form is still showing.
        dialog->open();
        emit formOpened(dialog);
        return dialog;
    };
    // Editing an existing purchase skips the gate, so the dialog is always returned directly.
    if (purchase)
        return open();
    // A new purchase is bought in a shift: the gate may ask for one first.
    // The gate answers at once or later, when the prompt is settled.
    QPointer<PurchasesPage> self(this);
    auto state = std::make_shared<GateState>();
    // A late answer can arrive after the page is gone, so self is tested before open, which uses
    // the page. If the gate allows at once, answered is still false and the dialog is handed back
    // through state; if it allows later, the caller already has nullptr and learns of the form
    // from formOpened.
    m_session.store<ShiftStore>().requireActive([self, open, state](bool allowed) {
        if (!self || !allowed)
            return;
        QDialog *dialog = open();
        if (!state->answered)
            state->opened = dialog;
    });
    // Must follow requireActive: set earlier, it would make an immediate answer look late and the
    // opened dialog would not be returned.
    state->answered = true;
    return state->opened;
}

QDialog *PurchasesPage::openDetails(const SqlRow &row)
{
    // Looks the purchase up again by id with its joined columns; if nothing is found, the dialog
    // is filled from the list's row.
    const SqlRow purchase = PurchaseStore::findWithJoins(PurchaseHeader::of(row).id).value_or(row);
    const PurchaseHeader header = PurchaseHeader::of(purchase);
    auto *dialog = new DialogShow(t("Show Record"), t("View the record details below"), this);
    dialog->setPairsPerRow(2); // the figures two a row, so the lines below are in view
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addRow(t("Supplier"), supplierText(header.supplierName, header.supplierBusinessName));
    dialog->addRow(t("Invoice Number"), numberText(purchase));
    dialog->addRow(t("Purchase Date"), dateText(header.purchaseDate));
    dialog->addWidgetRow(t("Status"), new StatusTag(statusText(header.status), statusTone(header.status)));
    dialog->addRow(t("Subtotal"), formatMoney(header.totals.subtotal));
    dialog->addRow(t("Tax Total"), formatMoney(header.totals.taxTotal));
    dialog->addRow(t("Discount"), formatMoney(header.totals.discount));
    dialog->addRow(t("Grand Total"), formatMoney(header.totals.grandTotal));
    dialog->addRow(t("Paid Amount"), formatMoney(header.totals.paidAmount));
    dialog->addRow(t("Unpaid"), formatMoney(balance::documentDue(purchase)));
    // The previous balance needs both the deferred payment setting and a value from
    // previousBalance; without either the row is left out rather than shown as zero.
    if (m_session.settings().allowPaymentDeferred())
        if (const std::optional<double> previous = balance::previousBalance(purchase, DocumentKind::Purchase))
            dialog->addRow(t("Previous Balance"), formatMoney(*previous));
    dialog->addRow(t("Notes"), header.notes);
    dialog->addRow(t("Created At"), formatDateTime(header.createdAt).value_or(QStringLiteral("-")));
    dialog->addWideRow(t("Items"), PurchaseItemsTable::build(PurchaseStore::findItems(header.id),
                                                             m_session.settings().allowExpiry(), dialog));
    dialog->open();
    return dialog;
}

// Goes through the gate in the same way as a new purchase, with the row copied into the callback.
// A refund allowed late still opens its dialog, but the caller has received nullptr and no signal
// announces it.
QDialog *PurchasesPage::openRefund(const SqlRow &purchase)
{
    QPointer<PurchasesPage> self(this);
    auto state = std::make_shared<GateState>();
    m_session.store<ShiftStore>().requireActive([self, purchase, state](bool allowed) {
        if (!self || !allowed)
            return;
        auto *dialog = new PurchaseRefundDialog(self->m_session, purchase, self);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &PurchaseRefundDialog::saved, self, &ListPage::reload);
        dialog->open();
        if (!state->answered)
            state->opened = dialog;
    });
    state->answered = true;
    return state->opened;
}

// Payments need no shift gate here, so the dialog is always returned. A changed paid amount
// reloads the list because its Due Total depends on it.
QDialog *PurchasesPage::openPayments(const SqlRow &purchase)
{
    auto *dialog = new ManagePaymentsDialog(m_session, DocumentKind::Purchase, purchase, numberText(purchase), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ManagePaymentsDialog::paidChanged, this, &ListPage::reload);
    dialog->open();
    return dialog;
}

void PurchasesPage::print(const SqlRow &purchase)
{
    PurchasePrint::print(m_session, DocumentKind::Purchase, purchase, t("Purchase"));
}

// Turns each item of the purchase into one label line and returns what the opener reports. A
// standard exception, whether from reading the items or from opening, is shown as a toast and
// gives false.
bool PurchasesPage::printLabels(const SqlRow &purchase)
{
    try {
        QList<PurchaseLabelLine> lines;
        const qint64 id = PurchaseHeader::of(purchase).id;
        // The unit id and unit factor are passed on as raw values, so an item without them is not
        // turned into a 0 here.
        for (const SqlRow &item : PurchaseStore::findItems(id))
            lines.append({item.value("product_id").toLongLong(), item.value("product_unit_id"), item.toDouble("quantity"),
                          item.value("unit_factor"), item.text("packing_date"), item.text("expiry_date")});
        return PurchaseLabelsOpener::open(m_session, id, lines, this);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
        return false;
    }
}

// The route location is not used. The page is a child of the frame, and the frame a child of the
// given parent, so Qt deletes them together.
QWidget *PurchasesPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Purchases")});
    frame->setContent(new PurchasesPage(session, frame));
    return frame;
}
