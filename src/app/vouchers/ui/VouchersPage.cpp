/*
 * Shows the vouchers as a filterable table and opens the dialogs that act on a row. The
 * constructor hands a new VoucherStore to the ListPage base, and `vouchers` casts it back so that
 * the form and the cancel dialog work on the same store as the table. Cell texts and colours are
 * computed from the row through VoucherHeader, and the details dialog reuses the same text
 * helpers. Edit and cancel are offered only with the matching permission and only while the
 * voucher is not cancelled.
 */
#include "app/vouchers/ui/VouchersPage.h"

#include "app/data/DocumentNumbers.h"
#include "app/data/VoucherStatus.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/ListFilters.h"
#include "app/shell/ui/OfferTagDelegate.h"
#include "app/shell/ui/StatusTag.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/vouchers/VoucherHeader.h"
#include "app/vouchers/VoucherLabels.h"
#include "app/vouchers/VoucherPrint.h"
#include "app/vouchers/VoucherStore.h"
#include "app/vouchers/ui/DialogCancel.h"
#include "app/vouchers/ui/VoucherForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QTableView>

namespace {

bool isCancelled(const SqlRow &voucher)
{
    return VoucherHeader::of(voucher).isCancelled();
}

// Cash and card have their own colours; any other method, transfer included, gets the muted one.
QColor methodTone(const QString &method)
{
    if (method == QLatin1String("cash"))
        return UiTheme::colors().success;
    if (method == QLatin1String("card"))
        return UiTheme::colors().info;
    return UiTheme::colors().muted;
}

// A value that `formatDateTime` cannot turn into text is shown as a dash, so the row in the
// details dialog is not left blank.
QString dateTimeOrDash(const QVariant &value)
{
    return formatDateTime(value).value_or(QStringLiteral("-"));
}

} // namespace

QString VouchersPage::numberText(const SqlRow &voucher)
{
    const QString number = numbering::formatVoucherNumber(VoucherHeader::of(voucher).number);
    return number.isEmpty() ? QStringLiteral("-") : number;
}

// Falls back in order: the contact's name, then the business name, then a dash. Both names are
// trimmed first, so one made only of spaces is skipped.
QString VouchersPage::contactText(const SqlRow &voucher)
{
    const VoucherHeader header = VoucherHeader::of(voucher);
    const QString name = header.contactName.trimmed();
    if (!name.isEmpty())
        return name;
    const QString business = header.contactBusinessName.trimmed();
    return business.isEmpty() ? QStringLiteral("-") : business;
}

// There are two outcomes only: whatever `isPayment` does not accept is labelled a receipt.
QString VouchersPage::typeText(const SqlRow &voucher)
{
    return VoucherHeader::of(voucher).isPayment() ? t("Payment Voucher") : t("Receipt Voucher");
}

// `session` is kept by reference and must outlive the page. The store goes to the base class
// first, because the columns, the filters and `vouchers` all reach it through `store()`.
VouchersPage::VouchersPage(PageSession &session, QWidget *parent)
    : ListPage(t("Vouchers"), new VoucherStore(session), parent), m_session(session)
{
    setObjectName(QStringLiteral("vouchersPage"));
    loadSettings(session.settings());
    buildColumns();
    DataTable *list = table();
    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, rowRight("vouchers.view"));
    list->addPrintAction([this](const SqlRow &row) { print(row); }, rowRight("vouchers.view"));
    // The condition is evaluated per row, so a cancelled voucher loses this action while its
    // neighbours keep it. Showing and printing depend on the view right alone and remain available
    // for cancelled vouchers.
    list->addEditAction([this](const SqlRow &row) { openForm(row); },
                        [](const SqlRow &row) { return hasPermission(QStringLiteral("vouchers.edit")) && !isCancelled(row); });
    list->addRowAction({QStringLiteral("cancelVoucher"), t("Cancel Voucher"), QStringLiteral("times-circle"),
                        [this](const SqlRow &row) { openCancel(row); },
                        [](const SqlRow &row) { return hasPermission(QStringLiteral("vouchers.delete")) && !isCancelled(row); },
                        true});
    // Unlike the row conditions, this permission is read once, while the page is being built.
    list->addNewButton([this] { openForm(); }, hasPermission(QStringLiteral("vouchers.create")));
    buildFilters();
}

// The cast is unchecked. It holds because the constructor passes a VoucherStore to the base;
// giving the base another store type would make this undefined behaviour.
VoucherStore &VouchersPage::vouchers() const
{
    return *static_cast<VoucherStore *>(store());
}

// The order of the `addColumn` calls fixes the column positions: number 0, type 1, contact 2,
// amount 3, method 4, status 5, date 6. The coloured tags at the end address columns 1, 4 and 5 by
// position, so inserting or moving a column means changing those numbers too.
void VouchersPage::buildColumns()
{
    DataTable *list = table();
    DataTableColumn number = DataTableColumn::make(t("Voucher Number"), QString(), DataTableColumn::Kind::Name);
    number.value = [](const SqlRow &row) { return numberText(row); };
    list->addColumn(number);
    DataTableColumn type;
    type.title = t("Voucher Type");
    type.value = [](const SqlRow &row) { return typeText(row); };
    type.width = 150;
    list->addColumn(type);
    list->addColumn(t("Contact"), [](const SqlRow &row) { return contactText(row); });
    list->addColumn(t("Amount"), [](const SqlRow &row) { return formatMoney(VoucherHeader::of(row).amount); });
    DataTableColumn method;
    method.title = t("Payment Method");
    method.value = [](const SqlRow &row) { return VoucherLabels::method(VoucherHeader::of(row).paymentMethod); };
    method.width = 130;
    list->addColumn(method);
    DataTableColumn status;
    status.title = t("Status");
    status.value = [](const SqlRow &row) { return isCancelled(row) ? t("Cancelled") : t("Active"); };
    status.width = 120;
    list->addColumn(status);
    list->addColumn(t("Voucher Date"), [](const SqlRow &row) {
        return formatDate(VoucherHeader::of(row).voucherDate).value_or(QStringLiteral("-"));
    });

    // Looks the row up in the store at the time of the call, so colours follow the data after a
    // reload or a filter change. An index outside the current rows yields an empty row instead of
    // reading past the end.
    const auto rowAt = [this](int index) {
        const SqlRows &rows = store()->data();
        return index >= 0 && index < rows.size() ? rows.at(index) : SqlRow();
    };
    // `tone` and `rowOf` are copied into the delegate's callback, which runs long after this
    // function has returned. The view is the delegate's parent because `setItemDelegateForColumn`
    // does not take ownership.
    const auto tag = [list](int column, std::function<QColor(const SqlRow &)> tone, const auto &rowOf) {
        list->view()->setItemDelegateForColumn(column, new OfferTagDelegate(
                                                           [tone, rowOf](int index) {
                                                               return OfferTagDelegate::Tag{tone(rowOf(index)), {}};
                                                           },
                                                           list->view()));
    };
    // Payments use the warning colour and receipts the success colour, the same split that
    // `typeText` makes for the label.
    tag(
        1,
        [](const SqlRow &row) {
            return VoucherHeader::of(row).isPayment() ? UiTheme::colors().warn : UiTheme::colors().success;
        },
        rowAt);
    tag(
        4, [](const SqlRow &row) { return methodTone(VoucherHeader::of(row).paymentMethod); }, rowAt);
    tag(5, [](const SqlRow &row) { return isCancelled(row) ? UiTheme::colors().danger : UiTheme::colors().success; }, rowAt);
}

// The first string of each select is the filter's key and the first of each option is the value
// filtered by; only the second is translated for display. The keys and values must therefore not
// go through `t`.
void VouchersPage::buildFilters()
{
    auto *filters = new ListFilters(*store());
    filters->addSelect(QStringLiteral("type"), t("Voucher Type"),
                       {{QStringLiteral("receipt"), t("Receipt Voucher"), {}, {}},
                        {QStringLiteral("payment"), t("Payment Voucher"), {}, {}}});
    // The values come from `storedText`, which keeps the filter tied to the VoucherStatus enum
    // instead of repeating its text here.
    filters->addSelect(QStringLiteral("status"), t("Status"),
                       {{QString(storedText(VoucherStatus::Active)), t("Active"), {}, {}},
                        {QString(storedText(VoucherStatus::Cancelled)), t("Cancelled"), {}, {}}});
    // All three methods: vouchers recorded before a method was turned off stay findable.
    filters->addSelect(QStringLiteral("payment_method"), t("Payment Method"),
                       {{QStringLiteral("cash"), t("Cash"), {}, {}},
                        {QStringLiteral("card"), t("Card"), {}, {}},
                        {QStringLiteral("transfer"), t("Transfer"), {}, {}}});
    filters->addDateRange();
    table()->setFiltersWidget(filters);
}

// Without a voucher the form starts a new one; with one it edits that row. No contact is preset,
// so the contact fields stay unlocked. `open` returns at once and the dialog deletes itself on
// closing, so the returned pointer must not be kept beyond that.
QDialog *VouchersPage::openForm(const std::optional<SqlRow> &voucher)
{
    auto *dialog = new VoucherForm(m_session, &vouchers(), voucher, std::nullopt, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Opens without blocking and deletes itself on closing, like the form. The permission and the
// cancelled state are tested by the row action that leads here.
QDialog *VouchersPage::openCancel(const SqlRow &voucher)
{
    auto *dialog = new DialogCancel(m_session, &vouchers(), voucher, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// The row supplies the voucher's own fields, while the documents it settled are queried
// separately. If that query fails, the error is shown and the dialog still opens, without the
// settled section.
QDialog *VouchersPage::openDetails(const SqlRow &voucher)
{
    QList<SettledDocument> settled;
    try {
        settled = VoucherStore::allocations(VoucherHeader::of(voucher).id);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    auto *dialog = new DialogShow(t("Show Record"), t("View the record details below"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addRow(t("Voucher Number"), numberText(voucher));
    dialog->addRow(t("Voucher Type"), typeText(voucher));
    dialog->addWidgetRow(t("Status"), new StatusTag(isCancelled(voucher) ? t("Cancelled") : t("Active"),
                                                     isCancelled(voucher) ? UiTheme::colors().danger
                                                                          : UiTheme::colors().success));
    const VoucherHeader header = VoucherHeader::of(voucher);
    // The reason and time of cancelling are added only for a cancelled voucher, right under its
    // status.
    if (header.isCancelled()) {
        dialog->addRow(t("Cancel Reason"), header.cancelReason);
        dialog->addRow(t("Cancelled At"), dateTimeOrDash(header.cancelledAt));
    }
    dialog->addRow(t("Contact"), contactText(voucher));
    dialog->addRow(t("Amount"), formatMoney(header.amount));
    dialog->addRow(t("Payment Method"), VoucherLabels::method(header.paymentMethod));
    dialog->addRow(t("Voucher Date"), formatDate(header.voucherDate).value_or(QStringLiteral("-")));
    dialog->addRow(t("Reference"), header.reference);
    dialog->addRow(t("Notes"), header.notes);
    dialog->addRow(t("Cashier"), header.cashierName);
    dialog->addRow(t("Updated At"), formatRelativeTime(header.updatedAt).value_or(QStringLiteral("-")));
    dialog->addRow(t("Created At"), dateTimeOrDash(header.createdAt));
    if (!settled.isEmpty()) {
        auto *box = new QWidget;
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(4);
        int row = 0;
        for (const SettledDocument &document : settled) {
            // A document without a number is identified by its id, so id 42 reads "#42".
            const QString number = document.docNumber.isEmpty() ? QStringLiteral("#") + QString::number(document.payableId)
                                                                : document.docNumber;
            grid->addWidget(new QLabel(VoucherLabels::kind(document.payableType)), row, 0);
            grid->addWidget(new QLabel(number), row, 1);
            // `row` advances only with the last cell, which keeps kind, number and amount on one
            // line and leaves `row` at the next free line after the loop.
            grid->addWidget(new QLabel(formatMoney(document.amount)), row++, 2);
        }
        const double unallocated = header.unallocatedAmount;
        // With documents of 60 and 25 and an unallocated amount of 15, the grid gets a third line
        // showing 15. Its label spans the first two columns so that the amount lines up with those
        // above. The line belongs to the settled section and appears only when at least one
        // document was settled.
        if (unallocated > 0) {
            auto *label = new QLabel(t("Kept on account balance"));
            label->setProperty("muted", true);
            grid->addWidget(label, row, 0, 1, 2);
            grid->addWidget(new QLabel(formatMoney(unallocated)), row, 2);
        }
        grid->setColumnStretch(1, 1);
        dialog->addWidgetRow(t("Settled documents"), box);
    }
    dialog->open();
    return dialog;
}

// `dispatch` is passed on unchanged, null included. A failure while printing ends in a toast and
// does not reach the table's action handler.
void VouchersPage::print(const SqlRow &voucher, PrintDispatch *dispatch)
{
    try {
        VoucherPrint::printVoucher(m_session, voucher, dispatch);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

// The page factory given to the router. The page is created as a child of the frame, so deleting
// the returned frame deletes the page with it; the route location is not used.
QWidget *VouchersPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Vouchers")});
    frame->setContent(new VouchersPage(session, frame));
    return frame;
}
