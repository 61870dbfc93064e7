/*
 * Turns lines of one purchase into a return. The constructor loads the purchase's items once,
 * buildTable makes a row and a stepper for each, and from then on the row number is the shared
 * index into m_items, m_quantities, m_steppers and the table. Quantities changed on a stepper
 * arrive through its signal and scanned ones through scan and setReturnQuantity; both paths end in
 * m_quantities and refreshTotals. submit reads the same quantities and hands them to the store.
 * Searching hides rows without dropping them, so a quantity on a hidden row still counts in the
 * totals and is still sent.
 */
#include "app/purchases/ui/PurchaseRefundDialog.h"

#include "app/i18n/Translator.h"
#include "app/payments/ui/PaymentMethodOptions.h"
#include "app/printing/PrintFormat.h"
#include "app/purchases/PurchaseHeader.h"
#include "app/purchases/PurchaseReturnStore.h"
#include "app/purchases/ui/PurchasesPage.h"
#include "app/rules/Formatting.h"
#include "app/rules/PaymentMethods.h"
#include "app/rules/StepperRules.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/QuantityStepper.h"
#include "app/shell/ui/ScanInput.h"
#include "app/shell/ui/SearchInput.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

// Tolerance for comparing quantities held as doubles. Ten steps of 0.1 add up to
// 0.9999999999999999, which leaves about 1e-16 against a returnable 1; without the tolerance that
// remainder would pass for something still to return.
constexpr double kSlack = 1e-9;

// Prefers the short unit name and falls back to the full one. A null factor counts as 1, and only
// a factor above 1 is shown: short name "box" with factor 12 gives "box × (12)", with factor 1
// just "box". With no name and no such factor the cell shows "-".
QString unitText(const SqlRow &item)
{
    QString unit = item.text("unit_short_name").isEmpty() ? item.text("unit_name") : item.text("unit_short_name");
    const double factor = item.isNull("unit_factor") ? 1.0 : item.toDouble("unit_factor");
    if (factor > 1)
        unit += QStringLiteral(" × (%1)").arg(printfmt::formatQuantity(factor));
    return unit.trimmed().isEmpty() ? QStringLiteral("-") : unit.trimmed();
}

// An item without a stored code must not match, so the empty case is ruled out before the
// comparison, which ignores case.
bool sameCode(const QString &stored, const QString &code)
{
    return !stored.isEmpty() && stored.compare(code, Qt::CaseInsensitive) == 0;
}

} // namespace

PurchaseRefundDialog::PurchaseRefundDialog(PageSession &session, SqlRow purchase, QWidget *parent)
    : QDialog(parent), m_session(session), m_purchase(std::move(purchase)), m_method(new FormSelect(QStringLiteral("payment_method"), this)),
      m_notes(new FormTextarea(QStringLiteral("notes"), 0, 1, this)), m_search(new QLineEdit(this)),
      m_table(new QTableWidget(this)), m_empty(new QLabel(this)), m_subtotal(new QLabel(this)), m_tax(new QLabel(this)),
      m_discount(new QLabel(this)), m_total(new QLabel(this)), m_save(new QPushButton(t("Save"), this))
{
    setObjectName(QStringLiteral("PurchaseRefundDialog"));
    setModal(true);
    setMinimumSize(960, 700);
    const DialogFrame frame =
        DialogFrame::build(this, t("New Purchase Return"), t("Select the products and quantities to return"));
    auto *heading =
        new QLabel(QStringLiteral("%1 %2 — %3")
                       .arg(t("Purchase"), PurchasesPage::numberText(m_purchase),
                            PurchasesPage::supplierText(PurchaseHeader::of(m_purchase).supplierName,
                                                        PurchaseHeader::of(m_purchase).supplierBusinessName)),
                   this);
    heading->setObjectName(QStringLiteral("refundPurchase"));
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    frame.body->addWidget(heading);

    m_method->setLabel(t("Payment Method"));
    m_method->setOptions(
        PaymentMethodOptions::of(session.settings(), m_purchase.contains("payment_method")
                                                          ? PaymentMethods::selection(m_purchase.value("payment_method"))
                                                          : QString()));
    // The field starts from the settings' initial method, not from the purchase's own method,
    // which is only passed along when the options are built.
    m_method->setValue(PaymentMethodOptions::initial(session.settings()));
    auto *searchRow = new QHBoxLayout;
    m_search->setObjectName(QStringLiteral("refundSearch"));
    m_search->setPlaceholderText(t("Search by name or SKU"));
    SearchInput::limit(m_search);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &PurchaseRefundDialog::setSearch);
    // A wedge scanner's code in the search box counts as the camera's does.
    connect(ScanInput::attach(m_search, ScanInput::Mode::Search), &ScanInput::entered, this, [this](const QString &code) {
        const ScanReply reply = scan(code);
        // ScanReply is told apart here by its text: this must be the same translated message, with
        // the same trimmed code, that scan builds for an unmatched code. If the two drift apart,
        // the "Not Found" title is lost and the plain warning appears instead.
        const bool unknown = reply.message == t("No product matches \"{code}\"", {{"code", code.trimmed()}});
        if (reply.ok == false && unknown)
            ToastService::current().warn(t("Not Found"), reply.message);
        else if (reply.ok == false)
            ToastService::current().warn(reply.message);
    });
    auto *scanner = new BarcodeScanButton(this);
    scanner->setContinuous(true);
    scanner->setHandler([this](const QString &code) { return scan(code); });
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(scanner);
    auto *top = new QGridLayout;
    top->addWidget(m_method, 0, 0);
    top->addLayout(searchRow, 0, 1, Qt::AlignBottom);
    top->setColumnStretch(1, 1);
    frame.body->addLayout(top);

    m_table->setColumnCount(7);
    m_table->setHorizontalHeaderLabels(
        {t("Product"), t("Unit"), t("Purchased"), t("Returned"), t("Return Qty"), t("Unit Cost"), t("Line Total")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(44);
    m_table->setMinimumHeight(200);
    m_notes->setMaximumHeight(84);
    frame.body->addWidget(m_table, 1);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(UiTheme::colors().muted.name()));
    frame.body->addWidget(m_empty);

    auto *footer = new QGridLayout;
    const QList<QPair<QString, QLabel *>> figures{
        {t("Subtotal"), m_subtotal}, {t("Tax"), m_tax}, {t("Discount"), m_discount}, {t("Return Total"), m_total}};
    // Each caption and its figure take two neighbouring grid columns: i = 0 uses 0 and 1, i = 3
    // uses 6 and 7. Column 8 is therefore the first free one and takes the spare width, so a fifth
    // figure would need the stretch moved to column 10.
    for (int i = 0; i < figures.size(); ++i) {
        footer->addWidget(new QLabel(figures.at(i).first, this), 0, i * 2);
        footer->addWidget(figures.at(i).second, 0, i * 2 + 1);
        figures.at(i).second->setStyleSheet(QStringLiteral("font-weight: 700;"));
    }
    footer->setColumnStretch(8, 1);
    frame.body->addLayout(footer);
    m_notes->setLabel(t("Notes"));
    frame.body->addWidget(m_notes);

    auto *cancel = new QPushButton(t("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &PurchaseRefundDialog::submit);
    frame.footer->addStretch(1);
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_save);

    try {
        // If loading throws, m_items stays empty and the dialog still opens: the table has no
        // rows, the empty label reads "No items", and submit stops at its warning.
        m_items = PurchaseReturnStore::loadPurchaseItems(PurchaseHeader::of(m_purchase).id);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    // The table comes first, because refreshTotals reads a quantity for each item and writes into
    // cells that buildTable creates.
    buildTable();
    refreshTotals();
}

// What was purchased less what earlier returns took, in the line's own unit: 10 purchased and 4
// returned leave 6. The quantity chosen in this dialog is not subtracted, so callers compare it
// themselves. The floor at 0 keeps a line returned beyond its purchase from giving a negative
// limit.
double PurchaseRefundDialog::returnable(int line) const
{
    const SqlRow &item = m_items.at(line);
    return std::max(0.0, item.toDouble("quantity") - item.toDouble("returned_quantity"));
}

// Units flagged as fractional move by the step from the settings, others by whole units. The
// steppers and scan both use this, so a scan adds as much as one step of the line's stepper.
double PurchaseRefundDialog::stepOf(int line) const
{
    return m_items.at(line).toInt("unit_is_fraction") ? m_session.settings().fractionStep() : 1.0;
}

void PurchaseRefundDialog::buildTable()
{
    m_table->setRowCount(int(m_items.size()));
    m_quantities.clear();
    m_steppers.clear();
    for (int row = 0; row < m_items.size(); ++row) {
        const SqlRow &item = m_items.at(row);
        // One zero is appended per row to keep this list in line with m_items; the handler below
        // writes by the same index.
        m_quantities.append(0);
        const QStringList cells{item.text("product_name"), unitText(item), formatQuantity(item.value("quantity")),
                                formatQuantity(item.value("returned_quantity"))};
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        auto *stepper = new QuantityStepper(m_table);
        StepperRules rules;
        rules.min = 0;
        rules.max = returnable(row);
        rules.step = stepOf(row);
        rules.maxFractionDigits = 4;
        stepper->setRules(rules);
        stepper->setValue(0);
        // A line with nothing left keeps its row, so the user can see what was purchased and
        // returned, but its stepper cannot be used.
        stepper->setDisabled(!(returnable(row) > kSlack));
        // Connected only after the rules and the starting value are set. refreshTotals walks all
        // of m_items, while m_quantities holds entries only up to the current row during this
        // loop, so a signal arriving now would read past its end.
        connect(stepper, &QuantityStepper::valueChanged, this, [this, row](double value) {
            m_quantities[row] = value;
            refreshTotals();
        });
        m_table->setCellWidget(row, 4, stepper);
        m_steppers.append(stepper);
        m_table->setItem(row, 5, new QTableWidgetItem(formatMoney(item.value("unit_cost"))));
        m_table->setItem(row, 6, new QTableWidgetItem(formatMoney(0)));
    }
    // The steppers are cell widgets, which the header's content sizing does not see: the
    // column takes their least width with room for a value such as "12.375", so neither
    // key spills over its neighbours in either direction.
    if (!m_steppers.isEmpty()) {
        // The steppers are built alike, so the first one stands for the column. It is polished
        // before measuring so that its size hints and font reflect the applied style.
        QuantityStepper *stepper = m_steppers.first();
        stepper->ensurePolished();
        const int keys = stepper->minusButton()->sizeHint().width() + stepper->plusButton()->sizeHint().width();
        // The sample has four decimals to match maxFractionDigits above, plus three digits before
        // the point.
        const int field = stepper->lineEdit()->fontMetrics().horizontalAdvance(QStringLiteral("000.0000")) + 16;
        const int wanted = keys + field + 8 + 2 * stepper->layout()->spacing();
        // The column leaves ResizeToContents first, since in that mode the header would set its
        // own width again. Taking the larger of the two sizes keeps room for the header text too.
        m_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Fixed);
        m_table->setColumnWidth(4, std::max(wanted, m_table->horizontalHeader()->sectionSize(4)));
    }
    // Applies the text already in the search box to the new rows and settles whether the empty
    // label shows.
    setSearch(m_search->text());
}

// Ignores a line number outside the list and raises a negative quantity to 0. The upper limit is
// not applied to m_quantities here: totals, refreshTotals and submit each take the smaller of the
// quantity and returnable. The closing refresh makes the figures current whether or not the
// stepper signals the change.
void PurchaseRefundDialog::setReturnQuantity(int line, double quantity)
{
    if (line < 0 || line >= m_items.size())
        return;
    m_quantities[line] = std::max(0.0, quantity);
    m_steppers.at(line)->setValue(m_quantities.at(line));
    refreshTotals();
}

void PurchaseRefundDialog::setSearch(const QString &text)
{
    // Covers calls from code rather than from typing. setText emits textChanged, which enters this
    // method again with the box's own text; that inner call finds them equal and goes straight to
    // filtering, so the recursion stops there.
    if (m_search->text() != text)
        m_search->setText(text);
    const QString needle = text.trimmed();
    int visible = 0;
    for (int row = 0; row < m_items.size(); ++row) {
        const SqlRow &item = m_items.at(row);
        // The filter looks at the product's name and SKU only; barcodes and unit codes are matched
        // in scan.
        const bool shown = needle.isEmpty() || item.text("product_name").contains(needle, Qt::CaseInsensitive) ||
                           item.text("product_sku").contains(needle, Qt::CaseInsensitive);
        m_table->setRowHidden(row, !shown);
        visible += shown ? 1 : 0;
    }
    m_empty->setText(emptyText());
    m_empty->setVisible(visible == 0);
}

bool PurchaseRefundDialog::isLineVisible(int line) const
{
    return !m_table->isRowHidden(line);
}

QString PurchaseRefundDialog::emptyText() const
{
    return m_items.isEmpty() ? t("No items") : t("No results found");
}

// Adds one step to a line whose unit or product carries the code, and answers with the line's new
// quantity or the reason nothing was added. A product code can match several lines, for instance
// the same product bought in two units, so matches are collected before one is chosen.
ScanReply PurchaseRefundDialog::scan(const QString &raw)
{
    const QString code = raw.trimmed();
    if (code.isEmpty())
        return ScanReply(false, t("No results found"));
    QList<int> matches;
    for (int row = 0; row < m_items.size(); ++row) {
        const SqlRow &item = m_items.at(row);
        if (sameCode(item.text("unit_barcode"), code) || sameCode(item.text("unit_sku"), code) ||
            sameCode(item.text("product_barcode"), code) || sameCode(item.text("product_sku"), code))
            matches.append(row);
    }
    if (matches.isEmpty())
        return ScanReply(false, t("No product matches \"{code}\"", {{"code", code}}));
    int line = matches.first();
    for (int row : matches)
        if (returnable(row) - m_quantities.at(row) > kSlack) {
            line = row;
            break;
        }
    const QString name = m_items.at(line).text("product_name");
    // Nothing left from earlier returns is reported apart from the next case, where this dialog's
    // own quantity has already used up the limit.
    if (!(returnable(line) > kSlack))
        return ScanReply(false, name + QStringLiteral(" — ") + t("Already fully returned"));
    if (returnable(line) - m_quantities.at(line) <= kSlack)
        return ScanReply(false, QStringLiteral("%1 — %2 (%3)")
                                    .arg(name, t("Maximum return quantity reached"), formatQuantity(returnable(line))));
    // The last step is cut to fit: with 2.5 returnable, 2 chosen and a step of 1, the line ends at
    // 2.5 rather than 3.
    setReturnQuantity(line, std::min(returnable(line), m_quantities.at(line) + stepOf(line)));
    return ScanReply(name + QStringLiteral(" × ") + formatQuantity(m_quantities.at(line)));
}

// Lines with quantity 0 are passed along too. The purchase's own discount and subtotal go in
// beside them, since the share of the discount depends on the whole purchase and not just on the
// returned lines.
PurchaseReturnTotals PurchaseRefundDialog::totals() const
{
    QList<PurchaseReturnLine> lines;
    for (int row = 0; row < m_items.size(); ++row) {
        const SqlRow &item = m_items.at(row);
        PurchaseReturnLine line;
        line.purchaseItemId = item.value("id").toLongLong();
        line.quantity = std::min(m_quantities.at(row), returnable(row));
        line.purchasedQuantity = item.toDouble("quantity");
        line.unitCost = item.toDouble("unit_cost");
        line.lineDiscount = item.toDouble("discount");
        line.taxRate = item.toDouble("tax_rate");
        lines.append(line);
    }
    const PurchaseHeader purchase = PurchaseHeader::of(m_purchase);
    return PurchaseReturnTotals::compute(lines, purchase.totals.discount, purchase.totals.subtotal);
}

// Reads the labels, so it gives the figures as refreshTotals last wrote them, in the order
// subtotal, tax, discount, total.
QString PurchaseRefundDialog::totalsText() const
{
    return QStringLiteral("%1 | %2 | %3 | %4").arg(m_subtotal->text(), m_tax->text(), m_discount->text(), m_total->text());
}

// Rewrites the line total cells and then the footer. Each line total uses the same capped quantity
// as totals(), so the cells and the footer describe the same return.
void PurchaseRefundDialog::refreshTotals()
{
    for (int row = 0; row < m_items.size(); ++row) {
        const SqlRow &item = m_items.at(row);
        PurchaseReturnLine line;
        line.quantity = std::min(m_quantities.at(row), returnable(row));
        line.purchasedQuantity = item.toDouble("quantity");
        line.unitCost = item.toDouble("unit_cost");
        line.lineDiscount = item.toDouble("discount");
        if (QTableWidgetItem *cell = m_table->item(row, 6))
            cell->setText(formatMoney(line.lineTotal()));
    }
    const PurchaseReturnTotals figures = totals();
    m_subtotal->setText(formatMoney(figures.subtotal));
    m_tax->setText(formatMoney(figures.taxTotal));
    m_discount->setText(formatMoney(figures.discount));
    m_total->setText(formatMoney(figures.grandTotal));
}

void PurchaseRefundDialog::submit()
{
    PurchaseReturnRequest request;
    request.purchaseId = PurchaseHeader::of(m_purchase).id;
    request.paymentMethod = m_method->value().toString();
    request.notes = m_notes->value().toString();
    for (int row = 0; row < m_items.size(); ++row) {
        const double quantity = std::min(m_quantities.at(row), returnable(row));
        // Untouched lines and rounding leftovers are left out, so an all-zero form reaches the
        // warning below instead of the store.
        if (quantity > kSlack)
            request.items.append({m_items.at(row).value("id").toLongLong(), quantity});
    }
    if (request.items.isEmpty()) {
        ToastService::current().warn(t("Rejected Proccess"), t("Select at least one item to return"));
        return;
    }
    try {
        // If create throws, neither saved nor accept runs: the dialog stays open with its
        // quantities, and the user can try again.
        const SqlRow created = m_session.store<PurchaseReturnStore>().create(request);
        ToastService::current().success(t("Success Proccess"), t("New record created successfully"));
        emit saved(created);
        accept();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}
