/*
 * Lets the cashier enter the counted cash and closes the active shift with it. The constructor
 * takes a copy of the shift and its summary, and the shifts.details right decides whether totals,
 * comparison and print button are built. Each change of the count runs countChanged, which enables
 * the close button and refreshes the comparison. closeShift hands the note and count to
 * ShiftStore, which sums the totals once more, so the figures shown here are a preview of those
 * stored.
 */
#include "app/operations/ui/CloseShiftDialog.h"

#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/operations/CashCountResult.h"
#include "app/operations/ShiftStore.h"
#include "app/operations/ui/FigureSection.h"
#include "app/operations/ui/ShiftReportPrint.h"
#include "app/shell/ui/StatusTag.h"
#include "app/shell/AuthStore.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/NoteButton.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString money(double value)
{
    return formatMoney(value);
}

// Puts the sign in front of an amount that is itself positive; callers pass only values above 0.
QString minus(double value)
{
    return QStringLiteral("- ") + formatMoney(value);
}

} // namespace

CloseShiftDialog::CloseShiftDialog(PageSession &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_counted(new FormNumber(QStringLiteral("closing_cash"), 2, false, this)),
      m_note(new NoteButton(this)), m_close(new QPushButton(t(QStringLiteral("Close")), this))
{
    setObjectName(QStringLiteral("CloseShiftDialog"));
    setModal(true);
    ShiftStore &store = session.store<ShiftStore>();
    // Without this right the dialog never shows the expected cash, so the cashier counts without
    // knowing the figure to match.
    m_details = session.auth().hasPermission(QStringLiteral("shifts.details"));
    setMinimumWidth(m_details ? 680 : 460);
    m_shift = store.active().value_or(SqlRow());
    try {
        // Summed again from the documents, as closing would do; this can throw, unlike a mere
        // reading of the held row.
        m_summary = store.closingSummary().value_or(ShiftSummary::of(m_shift));
    } catch (const std::exception &error) {
        // The running totals still show what the drawer should hold.
        m_summary = ShiftSummary::of(m_shift);
        ErrorToast::show(error);
    }

    const DialogFrame frame = DialogFrame::build(
        this, t(QStringLiteral("Close Shift")),
        t(m_details ? QStringLiteral("Review the shift totals below, then end the shift")
                    : QStringLiteral("Count the cash in the drawer, enter it below, then end the shift")));
    auto *info = new FigureSection(t(QStringLiteral("Shift")), this);
    info->add(t(QStringLiteral("Shift Number")), numbering::formatShiftNumber(m_shift.value("shift_number")));
    if (!m_shift.text("cashier_name").isEmpty())
        info->add(t(QStringLiteral("Cashier")), m_shift.text("cashier_name"));
    info->add(t(QStringLiteral("Start Time")), formatDateTime(m_shift.value("start_time")).value_or(QStringLiteral("-")));
    frame.body->addWidget(info);
    if (m_details)
        frame.body->addWidget(m_totals = buildTotals());

    m_counted->setLabel(t(QStringLiteral("Counted Cash")));
    m_counted->setPlaceholder(t(QStringLiteral("Count the cash in the drawer and enter it here before closing the shift")));
    m_counted->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    frame.body->addWidget(m_counted);
    connect(m_counted, &FormNumber::valueChanged, this, &CloseShiftDialog::countChanged);
    // Enter in the count field closes the shift directly, without the button.
    connect(m_counted->lineEdit(), &QLineEdit::returnPressed, this, &CloseShiftDialog::closeShift);
    if (m_details)
        frame.body->addWidget(m_comparison = buildComparison());

    m_note->setValue(m_shift.value("notes"));
    m_note->setMaxLength(500);
    auto *cancel = new QPushButton(t(QStringLiteral("Cancel")), this);
    // Qt makes push buttons in a dialog auto-default, so Enter would click one of them. It is
    // turned off on each footer button made here, because Enter already runs closeShift.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    frame.footer->addWidget(m_note);
    frame.footer->addStretch(1);
    frame.footer->addWidget(cancel);
    if (m_details) {
        m_print = new QPushButton(t(QStringLiteral("Print")), this);
        m_print->setAutoDefault(false);
        m_print->setProperty("variant", QStringLiteral("outlined"));
        connect(m_print, &QPushButton::clicked, this, &CloseShiftDialog::print);
        frame.footer->addWidget(m_print);
    }
    m_close->setProperty("variant", QStringLiteral("danger"));
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &CloseShiftDialog::closeShift);
    frame.footer->addWidget(m_close);
    // Called once by hand to set the starting state, after the comparison has been built, since it
    // writes to those labels.
    countChanged();
    m_counted->lineEdit()->setFocus();
}

// Shows the figures behind the expected cash. Refunds, cash in, cash out, expenses and purchases
// get a line only when above 0; sales by method and the opening balance are always listed.
QWidget *CloseShiftDialog::buildTotals()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const ShiftTotals &totals = m_summary.totals;
    auto *sales = new FigureSection(t(QStringLiteral("Sales Summary")), panel);
    sales->add(t(QStringLiteral("Total Sales")), money(totals.totalSales));
    if (totals.totalSalesRefunds > 0)
        sales->add(t(QStringLiteral("Total Sales Refunds")), minus(totals.totalSalesRefunds));
    sales->add(t(QStringLiteral("Net Sales")), money(m_summary.netSales), true);
    sales->add(t(QStringLiteral("Cash Sales Total")), money(totals.cashSalesTotal));
    sales->add(t(QStringLiteral("Card Sales Total")), money(totals.cardSalesTotal));
    sales->add(t(QStringLiteral("Transfer Sales Total")), money(totals.transferSalesTotal));
    // These lines are the terms of cashInSafe, so they add up to the last one: opening + cash
    // sales + cash in - cash out.
    auto *drawer = new FigureSection(t(QStringLiteral("Cash Drawer")), panel);
    drawer->add(t(QStringLiteral("Opening Balance")), money(m_summary.openingBalance));
    drawer->add(t(QStringLiteral("Cash Sales Total")), money(totals.cashSalesTotal));
    if (totals.cashIn > 0)
        drawer->add(t(QStringLiteral("Cash In")), money(totals.cashIn));
    if (totals.cashOut > 0)
        drawer->add(t(QStringLiteral("Cash Out")), minus(totals.cashOut));
    drawer->add(t(QStringLiteral("Total Cash in Safe")), money(m_summary.cashInSafe), true);
    grid->addWidget(sales, 0, 0);
    grid->addWidget(drawer, 0, 1);
    // The section is left out when it would be empty; otherwise it spans both columns below the
    // other two.
    if (totals.totalExpenses > 0 || totals.totalPurchases > 0) {
        auto *other = new FigureSection(t(QStringLiteral("Other")), panel);
        if (totals.totalExpenses > 0)
            other->add(t(QStringLiteral("Total Expenses")), money(totals.totalExpenses));
        if (totals.totalPurchases > 0)
            other->add(t(QStringLiteral("Total Purchases")), money(totals.totalPurchases));
        grid->addWidget(other, 1, 0, 1, 2);
    }
    return panel;
}

// Only the expected cash is fixed here. The other labels are kept as members and stay blank until
// countChanged fills them.
QWidget *CloseShiftDialog::buildComparison()
{
    auto *section = new FigureSection(t(QStringLiteral("Cash Difference")), this);
    m_expectedValue = section->add(t(QStringLiteral("Expected Cash")), money(m_summary.cashInSafe));
    m_countedValue = section->add(t(QStringLiteral("Counted Cash")), QString());
    m_differenceValue = section->add(t(QStringLiteral("Cash Difference")), QString(), true);
    m_result = new StatusTag({}, {}, section);
    section->layout()->addWidget(m_result);
    section->layout()->setAlignment(m_result, Qt::AlignLeading);
    return section;
}

// Tells an empty field from a typed 0: an empty drawer is a valid count and lets the shift be
// closed, a missing one does not.
std::optional<double> CloseShiftDialog::counted() const
{
    const QVariant value = m_counted->value();
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return num::fromValue(value);
}

// Keeps the close button, its tooltip and the comparison in line with the count field. Without the
// details right there is no comparison, and the work ends after the button.
void CloseShiftDialog::countChanged()
{
    const std::optional<double> count = counted();
    m_close->setEnabled(count.has_value());
    m_close->setToolTip(count ? QString() : t(QStringLiteral("Enter the counted cash to close the shift")));
    if (!m_comparison)
        return;
    m_comparison->setVisible(count.has_value());
    if (!count)
        return;
    // Counted minus expected, the same direction as in ShiftSummary: 515 counted against 520
    // expected gives -5.
    const double difference = *count - m_summary.cashInSafe;
    const CashCountResult result = CashCountResult::of(difference);
    const UiColors &colors = UiTheme::colors();
    m_countedValue->setText(money(*count));
    m_differenceValue->setText(formatSignedMoney(difference));
    // The colour depends on the result CashCountResult chose, not on the sign of the difference; a
    // result that is neither shortage nor surplus keeps the normal text colour.
    const QColor tone = result.result == QLatin1String("shortage") ? colors.danger
                        : result.result == QLatin1String("surplus") ? colors.success
                                                                    : colors.text;
    m_differenceValue->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(tone.name()));
    m_result->setTag(t(result.label), StatusTag::toneOf(result.severity));
}

// Previews the report without closing the shift. The count goes into a copy of the summary, so
// m_summary stays as it was loaded; without a count the report gets the summary unchanged.
void CloseShiftDialog::print()
{
    ShiftSummary figures = m_summary;
    if (const std::optional<double> count = counted()) {
        figures.closingCash = count;
        figures.cashDifference = *count - figures.cashInSafe;
    }
    ShiftReportPrint::preview(m_session, m_shift, figures);
}

void CloseShiftDialog::closeShift()
{
    // Checked again although the button is disabled without a count, because Enter in the field
    // gets here too.
    const std::optional<double> count = counted();
    if (!count)
        return;
    // Disabled while the shift is being written, against a second click. On an error it is enabled
    // again and the dialog stays open with the note and count intact.
    m_close->setEnabled(false);
    try {
        // The note is passed even when blank, so emptying it here also clears the one stored with
        // the shift.
        m_session.store<ShiftStore>().closeActive(m_note->value().toString(), *count);
        ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Shift closed successfully")));
        accept();
    } catch (const std::exception &error) {
        m_close->setEnabled(true);
        ErrorToast::show(error);
    }
}
