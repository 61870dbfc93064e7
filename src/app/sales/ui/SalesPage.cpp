/*
 * Shows the list of sales and starts what can be done with one of them. The constructor loads the
 * settings, then sets up columns, row actions and filters over a single SaleListStore, with cells
 * and action conditions reading each row through SaleHeader. An action passes its row to the
 * matching method, which opens a dialog or drawer, prints or sends. A payment change refreshes
 * just its own row, while a paid commission or a saved refund reloads the list. create() puts the
 * page into the dashboard frame for the router.
 */
#include "app/sales/ui/SalesPage.h"

#include "app/contacts/CommissionLedger.h"
#include "app/contacts/CommissionStatus.h"
#include "app/contacts/ui/PayCommissionDrawer.h"
#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/SaleStatus.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/ui/ManagePaymentsDialog.h"
#include "app/payments/ui/PaymentMethodOptions.h"
#include "app/pos/SaleRecords.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/SaleDocumentLoader.h"
#include "app/rules/Formatting.h"
#include "app/sales/SaleHeader.h"
#include "app/sales/SaleListStore.h"
#include "app/sales/ui/DocumentItemsTable.h"
#include "app/sales/ui/RefundDialog.h"
#include "app/sales/ui/TotalsRows.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/ListFilters.h"
#include "app/shell/ui/OfferTagDelegate.h"
#include "app/shell/ui/StatusTag.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/whatsapp/WhatsappStore.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

namespace {

QString customerOf(const SqlRow &sale)
{
    const SaleHeader header = SaleHeader::of(sale);
    // The customer's own name comes before the business name; a sale with neither counts as a
    // walk-in.
    for (const QString &name : {header.customerName, header.customerBusinessName})
        if (!name.isEmpty())
            return name;
    return t("Walk-in customer");
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

bool completed(const SqlRow &sale)
{
    return SaleHeader::of(sale).isCompleted();
}

QString statusLabel(const SqlRow &sale)
{
    // There are only two labels, so every sale that isn't completed reads as cancelled.
    // statusTone() splits the same way, which keeps text and colour in step.
    return completed(sale) ? t("Completed") : t("Cancelled");
}

QColor statusTone(const SqlRow &sale)
{
    return StatusTag::toneOf(completed(sale) ? QStringLiteral("success") : QStringLiteral("danger"));
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Enabled alone, without the selectable and editable flags, makes the cell read-only text.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

SalesPage::SalesPage(PageSession &session, QWidget *parent)
    : ListPage(t("Sales"), new SaleListStore(session), parent), m_session(session)
{
    setObjectName(QStringLiteral("salesPage"));
    // Has to come before the reads below. Digits and the marketers switch are copied into the
    // columns and actions here, so a later change of the settings doesn't reach a page that is
    // already built.
    loadSettings(session.settings());
    const SettingStore &settings = session.settings();
    const int digits = settings.roundingDigits();
    const bool marketers = settings.allowMarketers();
    DataTable *list = table();
    DataTableColumn number = DataTableColumn::make(t("Invoice Number"), QString(), DataTableColumn::Kind::Name);
    number.value = [](const SqlRow &row) { return numbering::formatInvoiceNumber(SaleHeader::of(row).number); };
    list->addColumn(number);
    list->addColumn(t("Customer"), [](const SqlRow &row) { return customerOf(row); });
    DataTableColumn status;
    status.title = t("Status");
    status.value = [](const SqlRow &row) { return statusLabel(row); };
    status.width = 120;
    // The third column, index 2; the tag delegate below is attached by that number.
    list->addColumn(status);
    list->addColumn(t("Payment Method"),
                    [](const SqlRow &row) { return PaymentMethodOptions::label(SaleHeader::of(row).paymentMethod); });
    int commissionColumn = -1;
    if (marketers) {
        // Number, customer, status and payment method take 0 to 3, so the commission column is 4.
        // A column added before it shifts this index, and -1 means the column isn't there.
        commissionColumn = 4;
        DataTableColumn commission;
        commission.title = t("Commission Status");
        commission.value = [](const SqlRow &row) {
            // A sale without a commission state shows a dash here and a muted tag in the delegate.
            const std::optional<CommissionStatus> state = CommissionStatus::ofSaleMarketer(row);
            return state ? t(state->label) : QStringLiteral("-");
        };
        commission.width = 150;
        list->addColumn(commission);
    }
    // Amounts as text: a number column would drop the shop's rounding digits.
    list->addColumn(t("Grand Total"), [digits](const SqlRow &row) {
        return formatMoney(SaleHeader::of(row).totals.grandTotal, digits, QString());
    });
    list->addColumn(t("Due Total"), [digits](const SqlRow &row) { return formatMoney(balance::amountDue(row), digits, QString()); });
    list->addColumn(t("Invoice Date"), [](const SqlRow &row) {
        return formatDateTime(SaleHeader::of(row).invoiceDate).value_or(QStringLiteral("-"));
    });

    // The delegates know only a row number and look the sale up in the store's current data each
    // time. A number outside the data gives an empty row instead of a read past the end.
    const auto rowAt = [this](int index) {
        const SqlRows &rows = store()->data();
        return index >= 0 && index < rows.size() ? rows.at(index) : SqlRow();
    };
    // The view doesn't take ownership of a delegate set for a column, so it is passed as the
    // parent to have the delegate deleted with it.
    list->view()->setItemDelegateForColumn(2, new OfferTagDelegate(
                                                  [rowAt](int index) { return OfferTagDelegate::Tag{statusTone(rowAt(index)), {}}; },
                                                  list->view()));
    if (commissionColumn >= 0)
        list->view()->setItemDelegateForColumn(commissionColumn, new OfferTagDelegate(
                                                                     [rowAt](int index) {
                                                                         // Read again from the row, because the column's
                                                                         // value function yields only the text and the colour
                                                                         // needs the severity.
                                                                         const std::optional<CommissionStatus> state =
                                                                             CommissionStatus::ofSaleMarketer(rowAt(index));
                                                                         return OfferTagDelegate::Tag{
                                                                             state ? OfferTagDelegate::tone(state->severity)
                                                                                   : UiTheme::colors().muted,
                                                                             {}};
                                                                     },
                                                                     list->view()));

    // Asks for the permission whenever a condition runs and stores no answer, so the row actions
    // follow the current rights.
    const auto right = [](const char *permission) { return hasPermission(QLatin1String(permission)); };
    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, [right](const SqlRow &) { return right("sales.view"); });
    list->addPrintAction([this](const SqlRow &row) { printInvoice(row); });
    list->setRowActionLabel(QStringLiteral("print"), [](const SqlRow &) { return t("Print Invoice"); });
    // Support is asked once, while the page is built; without it the action is missing altogether
    // rather than disabled.
    if (m_session.store<WhatsappStore>().supported()) {
        RowAction whatsapp{QStringLiteral("whatsapp"), t("Send via WhatsApp"), QStringLiteral("note"),
                           [this](const SqlRow &row) { sendInvoice(row); },
                           [this, right](const SqlRow &row) {
                               // Sending needs the permission, a mobile number that isn't just
                               // spaces, and no sending of the same sale still under way, which
                               // keeps a second click from sending it twice.
                               const SaleHeader sale = SaleHeader::of(row);
                               return right("whatsapp.create") && !sale.customerMobile.trimmed().isEmpty() &&
                                      !m_session.store<WhatsappStore>().isSending(sale.id);
                           }};
        list->addRowAction(whatsapp);
    }
    // Needs the right to create returns, not just to see sales, and a completed sale; a cancelled
    // one can't be refunded from here.
    list->addRowAction({QStringLiteral("refund"), t("Refund"), QStringLiteral("refresh"),
                        [this](const SqlRow &row) { openRefund(row); },
                        [right](const SqlRow &row) { return right("sales_returns.create") && completed(row); }});
    list->addRowAction({QStringLiteral("payments"), t("Manage Payments"), QStringLiteral("check-circle"),
                        [this](const SqlRow &row) { openPayments(row); },
                        [right](const SqlRow &row) { return right("sales.view") && completed(row); }});
    if (marketers)
        list->addRowAction({QStringLiteral("commission"), t("Pay Commission"), QStringLiteral("check"),
                            [this](const SqlRow &row) { openCommission(row); },
                            [right](const SqlRow &row) {
                                // Besides the permission, the sale must be completed and have a
                                // marketer, as there is no commission to pay out otherwise.
                                return right("marketers.edit") && SaleHeader::of(row).marketerId && completed(row);
                            }});

    auto *pos = new QPushButton(t("POS"));
    pos->setObjectName(QStringLiteral("salesPosButton"));
    connect(pos, &QPushButton::clicked, this, [this] { m_session.router().push(QStringLiteral("pos.modern")); });
    // Checked once at this point, unlike the row actions, whose conditions are functions that run
    // again.
    pos->setEnabled(right("pos.use"));
    list->addHeaderWidget(pos);
    // Comes last because it hangs the filters on the table and store set up above.
    buildFilters();
}

void SalesPage::buildFilters()
{
    const SettingStore &settings = m_session.settings();
    auto *filters = new ListFilters(*store());
    // The stored status text is the filter's value and the translation only its label, so
    // filtering doesn't depend on the language.
    filters->addSelect(QStringLiteral("status"), t("Status"),
                       {{QString(storedText(SaleStatus::Completed)), t("Completed"), {}, {}},
                        {QString(storedText(SaleStatus::Cancelled)), t("Cancelled"), {}, {}}});
    filters->addSelect(QStringLiteral("payment_method"), t("Payment Method"), PaymentMethodOptions::of(settings));
    auto *customer = new FormContactSelect(QStringLiteral("customer_id"), QStringLiteral("customer"));
    customer->setLabel(t("Customer"));
    customer->setPlaceholder(t("Customer"));
    customer->setMinimumWidth(200);
    filters->addField(customer);
    filters->addDateRange();
    table()->setFiltersWidget(filters);
}

// Fills the dialog in two stages. The rows up to the creation time come from the list's row, while
// the partners and items are queried by the sale's id. The returned dialog deletes itself when
// closed, so a caller must not hold on to the pointer.
QDialog *SalesPage::openDetails(const SqlRow &sale)
{
    const SettingStore &settings = m_session.settings();
    const int digits = settings.roundingDigits();
    const auto money = [digits](const QVariant &value) { return formatMoney(value, digits, QString()); };
    auto *dialog = new DialogShow(t("Invoice"), this);
    dialog->setObjectName(QStringLiteral("saleDetails"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const SaleHeader header = SaleHeader::of(sale);
    dialog->addRow(t("Invoice Number"), numbering::formatInvoiceNumber(header.number));
    dialog->addRow(t("Customer"), customerOf(sale));
    dialog->addRow(t("Cashier"), orDash(header.cashierName));
    dialog->addRow(t("Delivery"), orDash(header.deliveryName));
    // Shown only if the shop works with marketers and this sale has one; the dining table below
    // follows the same pattern with its own setting.
    if (settings.allowMarketers() && header.marketerId) {
        dialog->addRow(t("Marketer"), orDash(header.marketerName));
        dialog->addRow(t("Marketer Commission"), money(header.marketerCommission));
        dialog->addRow(t("Paid Marketer Commission"), money(header.paidMarketerCommission));
        // The state is optional even for a sale with a marketer, and the row is left out when
        // there is none.
        if (const std::optional<CommissionStatus> state = CommissionStatus::ofSaleMarketer(sale))
            dialog->addWidgetRow(t("Commission Status"), new StatusTag(t(state->label), StatusTag::toneOf(state->severity)));
    }
    if (settings.allowTables() && header.tableId)
        dialog->addRow(t("Dining Table"), orDash(header.tableName));
    dialog->addRow(t("Invoice Date"), formatDateTime(header.invoiceDate).value_or(QStringLiteral("-")));
    dialog->addWidgetRow(t("Status"), new StatusTag(statusLabel(sale), statusTone(sale)));
    dialog->addRow(t("Payment Method"), PaymentMethodOptions::label(header.paymentMethod));
    addTotalsRows(*dialog, header.totals, money);
    dialog->addRow(t("Unpaid"), money(balance::documentDue(sale)));
    // Both conditions count: the shop has to allow deferred payment, and a previous balance has to
    // exist for this sale.
    if (settings.allowPaymentDeferred())
        if (const std::optional<double> previous = balance::previousBalance(sale, DocumentKind::Sale))
            dialog->addRow(t("Previous Balance"), money(*previous));
    dialog->addRow(t("Notes"), orDash(header.notes));
    dialog->addRow(t("Created At"), formatDateTime(header.createdAt).value_or(QStringLiteral("-")));
    // The queries from here on can throw. The error then appears as a toast, and the dialog still
    // opens with the rows added so far.
    try {
        if (settings.allowPartners()) {
            const SqlRows partners = commission::listSalePartners(header.id);
            if (!partners.isEmpty()) {
                auto *shares = new QTableWidget(int(partners.size()), 5);
                shares->setObjectName(QStringLiteral("salePartners"));
                shares->setHorizontalHeaderLabels(
                    {t("Partner"), t("Commission Rate"), t("Commission"), t("Paid Commission"), t("Commission Status")});
                shares->verticalHeader()->hide();
                shares->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
                // Has to follow the call above, which sets the mode of all columns; this one then
                // lets the partner's name take the width the others leave.
                shares->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
                for (int row = 0; row < partners.size(); ++row) {
                    const SqlRow &share = partners[row];
                    // A commission of type "amount" is a sum of money and any other a percentage,
                    // so a value of 5 reads as an amount in the first case and as "5%" in the
                    // second.
                    const QString rate = share.text("commission_type") == QLatin1String("amount")
                                             ? money(share.value("commission_value"))
                                             : num::shortest(share.toDouble("commission_value")) + QStringLiteral("%");
                    shares->setItem(row, 0, cell(share.text("partner_name")));
                    shares->setItem(row, 1, cell(rate));
                    shares->setItem(row, 2, cell(money(share.value("commission"))));
                    shares->setItem(row, 3, cell(money(share.value("paid_commission"))));
                    // A partner's share always yields a state, unlike the sale's marketer above,
                    // so no dash is needed.
                    const CommissionStatus state = CommissionStatus::ofPartnerShare(share);
                    shares->setCellWidget(row, 4, new StatusTag(t(state.label), StatusTag::toneOf(state.severity)));
                }
                // Grows by 34 pixels a partner over a base of 60 and stops at 220: two partners
                // give 128, four give 196, and five would give 230 and are held at 220.
                shares->setMinimumHeight(std::min(60 + 34 * int(partners.size()), 220));
                dialog->addWidgetRow(t("Partners Commission"), shares);
            }
        }
        // The print setting for the offer column also decides whether the items table here shows
        // offers.
        const bool offers = PrintSettings::fromStore(settings).isOn("columns", "offer");
        auto *items = new DocumentItemsTable(SaleRecords::findItems(header.id), digits, offers);
        if (SmallViewport::isSmall(this)) {
            // The dialog's whole width on a phone, scrolling sideways within itself.
            items->setMinimumWidth(0);
            dialog->addWideRow(t("Items"), items);
        } else {
            dialog->addWidgetRow(t("Items"), items);
        }
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    // open() returns at once, so the caller gets the dialog while it is on screen; exec() would
    // hold the caller until it closes.
    dialog->open();
    return dialog;
}

void SalesPage::printInvoice(const SqlRow &sale)
{
    try {
        const qint64 id = SaleHeader::of(sale).id;
        // The sale is loaded again by its id, since the list's row isn't the form the receipt
        // needs. If it isn't found, nothing is printed and no message appears.
        const std::optional<PrintedSale> printed = SaleDocumentLoader::sale(id);
        if (!printed)
            return;
        ReceiptDocument::Input input;
        input.sale = *printed;
        input.items = SaleDocumentLoader::items(id);
        // Read at the moment of printing, so changed print settings count without building the
        // page again.
        input.settings = PrintSettings::fromStore(m_session.settings());
        m_session.store<PrintDispatch>().printReceipt(input, QStringLiteral("preview"));
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

void SalesPage::sendInvoice(const SqlRow &sale)
{
    // Catches only what is thrown during this call; the store keeps track of the running send,
    // which the row action's condition asks about.
    try {
        m_session.store<WhatsappStore>().sendInvoice(SaleHeader::of(sale).id, true);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

QDialog *SalesPage::openPayments(const SqlRow &sale)
{
    auto *dialog = new ManagePaymentsDialog(m_session, DocumentKind::Sale, sale,
                                            numbering::formatInvoiceNumber(SaleHeader::of(sale).number), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Taken out of the row and captured by value, because `sale` is a reference that need not last
    // as long as the open dialog.
    const QVariant id = SaleHeader::of(sale).id;
    connect(dialog, &ManagePaymentsDialog::paidChanged, this, [this, id] {
        try {
            // The cast holds because the constructor gives ListPage a SaleListStore. Refreshing
            // the one row updates what is due without reloading the list under the open dialog.
            static_cast<SaleListStore *>(store())->refreshRow(id);
        } catch (const std::exception &error) {
            ErrorToast::show(error);
        }
    });
    dialog->open();
    return dialog;
}

void SalesPage::openCommission(const SqlRow &sale)
{
    // Parented to the window and not to the page, so the drawer isn't confined to the page's area.
    auto *drawer = new PayCommissionDrawer(m_session, CommissionPayForm::Mode::Sale, sale, window());
    drawer->deleteWhenClosed();
    // Reloads the whole list, so the commission column and the condition of the pay action work
    // from fresh rows.
    connect(drawer, &PayCommissionDrawer::paid, this, &ListPage::reload);
    drawer->open();
}

void SalesPage::openRefund(const SqlRow &sale)
{
    // Runs the reload only once a return is saved; a refused shift gate or a cancelled dialog
    // leaves the list as it is. The return itself isn't needed here, so the parameter has no name.
    RefundDialog::openGated(m_session, sale, this, [this](const SqlRow &) { reload(); });
}

QWidget *SalesPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Sales")});
    // The page becomes a child of the frame and goes with it, so the caller has only the returned
    // frame to look after.
    frame->setContent(new SalesPage(session, frame));
    return frame;
}
