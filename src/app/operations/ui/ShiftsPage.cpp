/*
 * Shows the shifts as a table with row actions, filters and a details dialog. The constructor
 * loads settings and cashiers, sets up the columns, gives the status and difference cells their
 * tag delegates, attaches the actions with their rights and ends with buildFilters(), which needs
 * the cashiers loaded. The helpers at the top give the table and the details dialog the same
 * texts. The cash difference, the details and the printed report take their figures from
 * ShiftStore::summary(), called on the row each time. Saving the form reloads the list.
 */
#include "app/operations/ui/ShiftsPage.h"

#include "app/data/DocumentNumbers.h"
#include "app/data/ShiftStatus.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/OfferTagDelegate.h"
#include "app/operations/CashCountResult.h"
#include "app/operations/ShiftListStore.h"
#include "app/operations/ShiftStore.h"
#include "app/shell/ui/ListFilters.h"
#include "app/operations/ui/ShiftFormDialog.h"
#include "app/operations/ui/ShiftReportPrint.h"
#include "app/shell/ui/StatusTag.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QTableView>

namespace {

QString orDash(const QVariant &value)
{
    return formatDateTime(value).value_or(QStringLiteral("-"));
}

// The formatted number can come back empty; a dash then stands in for it, so the cell and the
// details row are not blank.
QString shiftName(const SqlRow &shift)
{
    const QString number = numbering::formatShiftNumber(shift.value("shift_number"));
    return number.isEmpty() ? QStringLiteral("-") : number;
}

// Compares with the stored text, not the translated label. Any other status counts as closed,
// including the missing one of an empty row.
bool isOpen(const SqlRow &shift)
{
    return shift.text("status") == storedText(ShiftStatus::Open);
}

// A shift with no cash difference is muted. A balanced count takes the info tone whatever its
// severity says; other results use their own severity.
QColor differenceTone(const ShiftSummary &summary)
{
    if (!summary.cashDifference)
        return UiTheme::colors().muted;
    const CashCountResult result = CashCountResult::of(*summary.cashDifference);
    return StatusTag::toneOf(result.result == QLatin1String("balanced") ? QStringLiteral("info") : result.severity);
}

} // namespace

// Gives the signed amount followed by the translated result in brackets. Both texts go into a
// single arg() call, so a percent sign inside the first cannot be taken for the second
// placeholder.
QString ShiftsPage::differenceText(const SqlRow &shift)
{
    const ShiftSummary summary = ShiftStore::summary(shift);
    if (!summary.cashDifference)
        return QStringLiteral("-");
    return QStringLiteral("%1 (%2)").arg(formatSignedMoney(*summary.cashDifference),
                                         t(CashCountResult::of(*summary.cashDifference).label));
}

ShiftsPage::ShiftsPage(PageSession &session, QWidget *parent)
    : ListPage(t("Shifts"), new ShiftListStore(session), parent), m_session(session)
{
    setObjectName(QStringLiteral("shiftsPage"));
    // A failure is shown as a toast and the page is built anyway. If the cashier list is then
    // empty, the cashier filter and the cashier field of the form are left out.
    try {
        session.settings().load();
        session.store<ShiftStore>().loadCashiers();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    DataTable *list = table();
    DataTableColumn number = DataTableColumn::make(t("Shift Number"), QString(), DataTableColumn::Kind::Name);
    number.value = [](const SqlRow &row) { return shiftName(row); };
    list->addColumn(number);
    list->addColumn(t("Cashier"), [](const SqlRow &row) {
        const QString name = row.text("cashier_name");
        return name.isEmpty() ? QStringLiteral("-") : name;
    });
    list->addColumn(t("Start Time"), [](const SqlRow &row) { return orDash(row.value("start_time")); });
    list->addColumn(t("End Time"), [](const SqlRow &row) { return orDash(row.value("end_time")); });
    DataTableColumn status;
    status.title = t("Status");
    status.value = [](const SqlRow &row) { return isOpen(row) ? t("Open") : t("Closed"); };
    status.width = 120;
    list->addColumn(status);
    list->addColumn(t("Opening Balance"), [](const SqlRow &row) { return formatMoney(row.value("opening_balance")); });
    list->addColumn(t("Net Sales"), [](const SqlRow &row) { return formatMoney(row.value("net_sales")); });
    DataTableColumn difference;
    difference.title = t("Cash Difference");
    difference.value = [](const SqlRow &row) { return differenceText(row); };
    difference.width = 200;
    list->addColumn(difference);
    // The delegates ask by row index, so the index is checked against the data the store holds at
    // that moment. One that is out of range gives an empty row instead of a read past the end.
    const auto rowAt = [this](int index) {
        const SqlRows &rows = store()->data();
        return index >= 0 && index < rows.size() ? rows.at(index) : SqlRow();
    };
    // The column index follows the order of the addColumn() calls, counted from 0: number 0,
    // cashier 1, start 2, end 3, status 4. A column added before this one means changing the index
    // here too.
    list->view()->setItemDelegateForColumn(4, new OfferTagDelegate(
                                                  [rowAt](int index) {
                                                      return OfferTagDelegate::Tag{
                                                          isOpen(rowAt(index)) ? UiTheme::colors().success
                                                                               : UiTheme::colors().muted,
                                                          {}};
                                                  },
                                                  list->view()));
    // Counting on from status at 4, opening balance is 5, net sales 6 and cash difference 7. The
    // tone is worked out from the same summary as the cell's text, so the two agree.
    list->view()->setItemDelegateForColumn(7, new OfferTagDelegate(
                                                  [rowAt](int index) {
                                                      return OfferTagDelegate::Tag{
                                                          differenceTone(ShiftStore::summary(rowAt(index))), {}};
                                                  },
                                                  list->view()));

    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, rowRight("shifts.view"));
    list->addPrintAction([this](const SqlRow &row) { print(row); }, rowRight("shifts.view"));
    list->addEditAction([this](const SqlRow &row) { openShiftForm(row); }, rowRight("shifts.edit"));
    list->addRowAction({QStringLiteral("delete"), t("Delete Record"), QStringLiteral("trash"),
                        [this](const SqlRow &row) {
                            // A shift without a number is named by its id in the question: id 12
                            // reads "#12", where shiftName() could give only a dash.
                            const QString name = row.isNull("shift_number") ? QStringLiteral("#") + row.text("id")
                                                                            : shiftName(row);
                            // The row is captured by value, so the deletion does not depend on the
                            // reference passed to the action still being valid when the user
                            // confirms.
                            ConfirmDialog::askDelete(this, name, [this, row] { table()->deleteRow(row); });
                        },
                        rowRight("shifts.delete"), true});
    list->addNewButton([this] { openShiftForm(); }, hasPermission(QStringLiteral("shifts.create")));
    buildFilters();
}

void ShiftsPage::buildFilters()
{
    auto *filters = new ListFilters(*store());
    // The option values are the stored status texts, which the filter compares by, while the user
    // sees translated labels.
    filters->addSelect(QStringLiteral("status"), t("Status"),
                       {{QString(storedText(ShiftStatus::Open)), t("Open"), {}, {}}, {QString(storedText(ShiftStatus::Closed)), t("Closed"), {}, {}}});
    const SqlRows &cashiers = m_session.store<ShiftStore>().cashiers();
    if (!cashiers.isEmpty()) {
        SelectOptions options;
        for (const SqlRow &cashier : cashiers)
            options.append({cashier.value("id"), cashier.text("name"), {}, {}});
        filters->addSelect(QStringLiteral("user_id"), t("Cashier"), options);
    }
    filters->addDateRange();
    table()->setFiltersWidget(filters);
}

// Opens an empty form without a row and an edit form with one. open() returns at once and the
// dialog deletes itself on closing, so a caller must not use the returned pointer after that.
QDialog *ShiftsPage::openShiftForm(const std::optional<SqlRow> &shift)
{
    auto *dialog = new ShiftFormDialog(m_session, shift, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ShiftFormDialog::saved, this, &ListPage::reload);
    dialog->open();
    return dialog;
}

// Takes one summary and fills all the amounts from it, so the figures in the dialog belong
// together. As with the form, the returned dialog deletes itself when closed.
QDialog *ShiftsPage::openDetails(const SqlRow &shift)
{
    const ShiftSummary summary = ShiftStore::summary(shift);
    const ShiftTotals &totals = summary.totals;
    auto *dialog = new DialogShow(t("Show Record"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addRow(t("Shift Number"), shiftName(shift));
    dialog->addRow(t("Cashier"), shift.text("cashier_name"));
    dialog->addRow(t("Start Time"), orDash(shift.value("start_time")));
    dialog->addRow(t("End Time"), orDash(shift.value("end_time")));
    dialog->addWidgetRow(t("Status"), new StatusTag(isOpen(shift) ? t("Open") : t("Closed"),
                                                     isOpen(shift) ? UiTheme::colors().success : UiTheme::colors().muted));
    // The labels are translation keys, turned into the user's language in the loop below. The
    // order of this list is the order of the rows, and cashInSafe is the amount shown as expected
    // cash.
    const QList<QPair<const char *, double>> figures{{"Opening Balance", summary.openingBalance},
                                                     {"Total Sales", totals.totalSales},
                                                     {"Total Sales Refunds", totals.totalSalesRefunds},
                                                     {"Net Sales", summary.netSales},
                                                     {"Cash Sales Total", totals.cashSalesTotal},
                                                     {"Card Sales Total", totals.cardSalesTotal},
                                                     {"Transfer Sales Total", totals.transferSalesTotal},
                                                     {"Total Expenses", totals.totalExpenses},
                                                     {"Total Purchases", totals.totalPurchases},
                                                     {"Cash In", totals.cashIn},
                                                     {"Cash Out", totals.cashOut},
                                                     {"Expected Cash", summary.cashInSafe}};
    for (const auto &[label, value] : figures)
        dialog->addRow(t(QLatin1String(label)), formatMoney(value));
    // Counted cash and cash difference are optional and must be tested before they are
    // dereferenced. When unset the row gets an empty text here, unlike the table, where
    // differenceText() gives a dash.
    dialog->addRow(t("Counted Cash"), summary.closingCash ? formatMoney(*summary.closingCash) : QString());
    dialog->addRow(t("Cash Difference"), summary.cashDifference ? differenceText(shift) : QString());
    dialog->addRow(t("Notes"), shift.text("notes"));
    dialog->addRow(t("Updated At"), formatRelativeTime(shift.value("updated_at")).value_or(QStringLiteral("-")));
    dialog->addRow(t("Created At"), orDash(shift.value("created_at")));
    dialog->open();
    return dialog;
}

void ShiftsPage::print(const SqlRow &shift)
{
    // Without a dispatch argument preview() creates its own for the call.
    ShiftReportPrint::preview(m_session, shift, ShiftStore::summary(shift));
}

QWidget *ShiftsPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Shifts")});
    // The frame is the page's parent, so deleting the returned frame deletes the page with it.
    frame->setContent(new ShiftsPage(session, frame));
    return frame;
}
