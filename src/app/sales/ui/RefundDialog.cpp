/*
 * Lets the user pick which lines of one sale come back and in what quantity, shows the refund as
 * it changes, and hands the result on to be stored. openSale() reads the sale and passes it to
 * openGated(), which opens the dialog only once an active shift is confirmed. The constructor
 * loads the sale's items into m_lines, the state the rest works on: steppers and scans write a
 * line's quantity there, refreshTotal() redraws the money from it, and save() builds the input
 * from it. A row's number in the table is also its index in m_lines, so the two must keep the same
 * order.
 */
#include "app/sales/ui/RefundDialog.h"

#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/pos/SaleRecords.h"
#include "app/sales/ReturnScan.h"
#include "app/sales/SaleReturnFigures.h"
#include "app/sales/SaleReturnStore.h"
#include "app/sales/ui/RefundSubmit.h"
#include "app/rules/PaymentMethods.h"
#include "app/payments/ui/PaymentMethodOptions.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/QuantityStepper.h"
#include "app/shell/ui/ScanInput.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/SearchInput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The order must match the header labels set in the constructor; ColumnCount stays last because
// its value, 7, sizes the table.
enum Column { Product, Unit, Sold, Returned, ReturnQty, UnitPrice, LineTotal, ColumnCount };

// A line's row: the quantity stepper and the cell's padding round it.
constexpr int kLineHeight = 48;

// The first name that isn't empty wins, so the business name shows only when the customer's own
// name is blank.
QString customerOf(const SqlRow &sale)
{
    for (const char *column : {"customer_name", "customer_business_name"})
        if (const QString name = sale.text(QLatin1String(column)); !name.isEmpty())
            return name;
    return t("Walk-in customer");
}

QString quantityText(double value)
{
    return num::shortest(num::roundHalfUp(value, 4));
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

// The sale is moved into m_sale, so the body must read m_sale and not the parameter. The widgets
// come first and the items last, because buildTable() and refreshTotal() write to the table and
// labels made here.
RefundDialog::RefundDialog(PageSession &session, SqlRow sale, QWidget *parent)
    : QDialog(parent), m_session(session), m_sale(std::move(sale))
{
    setObjectName(QStringLiteral("saleRefundDialog"));
    setModal(true);
    setMinimumWidth(880);
    // Loaded before the payment methods and the fraction step are read from the settings further
    // down.
    m_session.settings().load();
    const SettingStore &settings = m_session.settings();
    DialogFrame frame = DialogFrame::build(this, t("New Sales Return"), t("Select the products and quantities to return"));

    auto *saleLine = new QLabel(t("Sale") + QStringLiteral(": ") + numbering::formatInvoiceNumber(m_sale.value("invoice_number")) +
                                QStringLiteral(" — ") + customerOf(m_sale));
    saleLine->setObjectName(QStringLiteral("refundSaleLine"));
    frame.body->addWidget(saleLine);

    m_method = new FormSelect(QStringLiteral("payment_method"));
    m_method->setLabel(t("Payment Method"));
    m_method->setRequired(true);
    m_method->setOptions(PaymentMethodOptions::of(
        settings, m_sale.contains("payment_method") ? PaymentMethods::selection(m_sale.value("payment_method")) : QString()));
    m_method->setValue(PaymentMethodOptions::initial(settings));
    // Takes away the error that save() sets on an empty method as soon as the user changes the
    // field.
    connect(m_method, &FormField::valueChanged, m_method, [this] { m_method->clearError(); });

    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("refundSearch"));
    m_search->setPlaceholderText(t("Search by name or SKU"));
    SearchInput::limit(m_search);
    m_search->setClearButtonEnabled(true);
    searchRow->addWidget(m_search, 1);
    m_camera = new BarcodeScanButton;
    m_camera->setContinuous(true);
    m_camera->setHandler([this](const QString &code) { return ScanReply(scan(code)); });
    searchRow->addWidget(m_camera);
    // The method beside the search, so the lines keep a laptop's height.
    auto *top = new QGridLayout;
    top->addWidget(m_method, 0, 0);
    top->addLayout(searchRow, 0, 1, Qt::AlignBottom);
    top->setColumnStretch(1, 1);
    frame.body->addLayout(top);
    connect(m_search, &QLineEdit::textChanged, this, &RefundDialog::applySearch);
    // A wedge scanner's code in the search box counts as the camera's does.
    connect(ScanInput::attach(m_search, ScanInput::Mode::Search), &ScanInput::entered, this, [this](const QString &code) {
        // Three outcomes: an unknown code warns under a "Not Found" title, a known one that can't
        // be applied warns with its message alone, and a success shows no toast because the
        // stepper and total already change.
        const ReturnScan::Result result = applyScan(code);
        if (result.index < 0 && !result.found)
            ToastService::current().warn(t("Not Found"), result.message);
        else if (result.index < 0)
            ToastService::current().warn(result.message);
    });

    m_table = new QTableWidget(0, ColumnCount);
    m_table->setObjectName(QStringLiteral("refundLines"));
    m_table->setHorizontalHeaderLabels({t("Product"), t("Unit"), t("Sold"), t("Returned"), t("Return Qty"), t("Unit Price"),
                                        t("Line Total")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(Product, QHeaderView::Stretch);
    // The stepper needs room for both of its buttons whatever the header says.
    m_table->horizontalHeader()->setSectionResizeMode(ReturnQty, QHeaderView::Fixed);
    m_table->setColumnWidth(ReturnQty, 170);
    // One compact row a line, the stepper's height: a laptop shows several lines at once.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kLineHeight);
    m_table->setMinimumHeight(260);
    frame.body->addWidget(m_table, 1);
    m_empty = new QLabel;
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("refundEmpty"));
    frame.body->addWidget(m_empty);

    m_notes = new FormTextarea(QStringLiteral("notes"), 500, 2);
    m_notes->setLabel(t("Notes"));
    frame.body->addWidget(m_notes);

    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("refundTotal"));
    frame.footer->addWidget(m_total);
    frame.footer->addStretch();
    auto *cancel = new QPushButton(t("Cancel"));
    cancel->setProperty("variant", "outlined");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    frame.footer->addWidget(cancel);
    m_save = new QPushButton(t("Save"));
    m_save->setObjectName(QStringLiteral("refundSave"));
    m_save->setIcon(KitIcons::icon(QStringLiteral("check"), {}, 16));
    connect(m_save, &QPushButton::clicked, this, &RefundDialog::save);
    frame.footer->addWidget(m_save);

    // If loading the items throws, m_lines stays empty and the calls after the block still run, so
    // the dialog opens with "No items" under the error toast.
    try {
        const SqlRows items = SaleReturnStore::loadSaleItems(m_sale.value("id"));
        double saleLines = 0;
        for (const SqlRow &item : items) {
            Line line;
            line.item = item;
            line.returnable = SaleReturnStore::returnable(item);
            // Units sold in fractions step by the shop's setting, others by whole pieces.
            line.step = item.toBool("unit_is_fraction") ? settings.fractionStep() : 1;
            m_lines.append(line);
            // Sums the whole sale net of line discounts, not just what is returned, as the base
            // for the cart discount. Lines of 3 × 10 less 2 and 1 × 12 give 28 + 12 = 40.
            saleLines += item.toDouble("quantity") * item.toDouble("unit_price") - item.toDouble("discount");
        }
        m_share = SaleReturnFigures::cartShare(m_sale.toDouble("discount"), saleLines);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    buildTable();
    refreshTotal();
}

// Expects m_lines to be filled already. Ends with applySearch(), which chooses between the table
// and the empty label.
void RefundDialog::buildTable()
{
    m_table->setRowCount(int(m_lines.size()));
    for (int row = 0; row < m_lines.size(); ++row) {
        Line &line = m_lines[row];
        const SqlRow &item = line.item;
        m_table->setItem(row, Product, cell(item.text("product_name")));
        m_table->setItem(row, Unit, cell(item.text("unit_short_name")));
        m_table->setItem(row, Sold, cell(quantityText(item.toDouble("quantity"))));
        m_table->setItem(row, Returned, cell(quantityText(item.toDouble("returned_quantity"))));
        m_table->setItem(row, UnitPrice, cell(formatMoney(item.value("unit_price"))));
        m_table->setItem(row, LineTotal, cell(formatMoney(0)));
        auto *stepper = new QuantityStepper;
        StepperRules rules;
        rules.min = 0;
        rules.max = line.returnable;
        rules.step = line.step;
        rules.maxFractionDigits = 4;
        stepper->setRules(rules);
        stepper->setValue(0);
        // The tolerance treats float leftovers as nothing to return: 0.8 - 0.7 - 0.1 leaves about
        // 8e-17 instead of 0.
        stepper->setDisabled(line.returnable <= 1e-9);
        line.stepper = stepper;
        // Connected after the initial setValue(0), so building the rows triggers no recalculation.
        // The row is captured as an index into m_lines, so lines must not be removed or reordered
        // while the dialog is open.
        connect(stepper, &QuantityStepper::valueChanged, this, [this, row](double value) {
            m_lines[row].quantity = value;
            refreshTotal();
        });
        m_table->setCellWidget(row, ReturnQty, stepper);
    }
    applySearch();
}

// Matches name or SKU without regard to case and only hides rows. A quantity entered on a hidden
// line still counts in the total and is still saved.
void RefundDialog::applySearch()
{
    const QString text = m_search->text().trimmed();
    int shown = 0;
    for (int row = 0; row < m_lines.size(); ++row) {
        const SqlRow &item = m_lines[row].item;
        const bool match = text.isEmpty() || item.text("product_name").contains(text, Qt::CaseInsensitive) ||
                           item.text("product_sku").contains(text, Qt::CaseInsensitive);
        m_table->setRowHidden(row, !match);
        shown += match ? 1 : 0;
    }
    m_empty->setText(m_lines.isEmpty() ? t("No items") : t("No results found"));
    m_empty->setVisible(shown == 0);
    m_table->setVisible(shown > 0);
}

// The line's value at the entered quantity, less the part of its own discount that goes with it: 1
// returned at 10 with a share of 2 gives 8. The cart discount is left to refundTotal().
double RefundDialog::gross(const Line &line) const
{
    const double sold = line.item.toDouble("quantity");
    const double share = SaleReturnFigures::discountShare(line.item.toDouble("discount"), line.quantity, sold);
    return line.quantity * line.item.toDouble("unit_price") - share;
}

// Applies the cart discount once, to the sum. With m_share at 0.9, lines of 20 and 10 refund 27,
// so the Line Total column can add up to more than the total below it.
double RefundDialog::refundTotal() const
{
    double sum = 0;
    for (const Line &line : m_lines)
        sum += gross(line);
    return m_share * sum;
}

void RefundDialog::refreshTotal()
{
    for (int row = 0; row < m_lines.size(); ++row)
        if (QTableWidgetItem *item = m_table->item(row, LineTotal))
            item->setText(formatMoney(gross(m_lines[row])));
    m_total->setText(t("Refund Total") + QStringLiteral(": ") + formatMoney(refundTotal()));
}

// Gives nullptr for an index outside the lines.
QuantityStepper *RefundDialog::stepper(int line) const
{
    return line >= 0 && line < m_lines.size() ? m_lines[line].stepper : nullptr;
}

QString RefundDialog::scan(const QString &code)
{
    return applyScan(code).message;
}

// ReturnScan works on a copy of the lines that carries the quantities entered so far. The copy is
// in m_lines order, which is what lets result.index point back into m_lines. Lines hidden by the
// search are included, so a scan can change a row that isn't in view.
ReturnScan::Result RefundDialog::applyScan(const QString &code)
{
    QList<ReturnScan::Line> lines;
    for (const Line &line : m_lines) {
        const SqlRow &item = line.item;
        lines.append({item.text("product_name"),
                      {item.text("unit_barcode"), item.text("unit_sku"), item.text("product_barcode"), item.text("product_sku")},
                      line.returnable,
                      line.quantity,
                      line.step});
    }
    const ReturnScan::Result result = ReturnScan::apply(lines, code);
    if (result.index >= 0) {
        // The quantity is stored and the total refreshed here directly, so both are right whether
        // or not setValue() emits valueChanged.
        m_lines[result.index].quantity = result.quantity;
        m_lines[result.index].stepper->setValue(result.quantity);
        refreshTotal();
    }
    return result;
}

void RefundDialog::save()
{
    const QString method = m_method->value().toString();
    if (method.isEmpty()) {
        m_method->setError(t("validate.required", {{QStringLiteral("field"), m_method->title()}}));
        return;
    }
    SaleReturnInput input;
    input.saleId = m_sale.value("id");
    input.customerId = m_sale.value("customer_id");
    input.paymentMethod = PaymentMethodOptions::stored(method);
    input.notes = m_notes->value().toString().trimmed();
    for (const Line &line : m_lines) {
        // Caps the quantity at what the line had left when the dialog loaded it.
        const double quantity = std::min(line.quantity, line.returnable);
        // Written as a negation so that NaN is skipped along with zero and negative quantities.
        if (!(quantity > 0))
            continue;
        const SqlRow &item = line.item;
        SaleReturnItemInput entry;
        entry.saleItemId = item.value("id");
        entry.productId = item.toInt("product_id");
        entry.productType = item.text("product_type");
        entry.productUnitId = item.value("product_unit_id");
        entry.unitFactor = item.toDouble("unit_factor", 1);
        entry.unitName = item.text("unit_name");
        entry.quantity = quantity;
        entry.unitPrice = item.toDouble("unit_price");
        entry.taxRateId = item.value("tax_rate_id");
        entry.taxRate = item.toDouble("tax_rate");
        // Uses the capped quantity, so the discount matches what is sent. Only the line's own
        // discount goes in; m_share is not applied to the entries.
        entry.discount = SaleReturnFigures::discountShare(item.toDouble("discount"), quantity, item.toDouble("quantity"));
        input.items.append(entry);
    }
    RefundSubmit::submit(m_session, input, *this, [this](const SqlRow &created) { emit saved(created); });
}

// Does nothing for a sale without an id. The dialog opens from a callback, so the sale is captured
// by value, while the session is held by reference and must outlive the callback.
void RefundDialog::openGated(PageSession &session, const SqlRow &sale, QWidget *parent,
                        std::function<void(const SqlRow &)> saved)
{
    if (sale.value("id").isNull())
        return;
    // The parent may be destroyed before the shift check answers; the QPointer then turns null and
    // no dialog is made. A null parent has the same effect.
    QPointer<QWidget> owner(parent);
    session.store<ShiftStore>().requireActive([&session, sale, owner, saved = std::move(saved)](bool allowed) {
        if (!allowed || !owner)
            return;
        auto *dialog = new RefundDialog(session, sale, owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // With the owner as context, the connection ends when the owner is destroyed, so the
        // callback can't run after it.
        if (saved)
            QObject::connect(dialog, &RefundDialog::saved, owner.data(), saved);
        // open() returns at once, so the outcome arrives through the saved signal and not as a
        // return value. WA_DeleteOnClose frees the dialog when it closes.
        dialog->QDialog::open();
    });
}

// A failed read shows a toast, while an id that finds no sale ends quietly. The caller's callback
// takes no arguments, so the wrapper drops the created return's row.
void RefundDialog::openSale(PageSession &session, qint64 saleId, QWidget *parent, std::function<void()> saved)
{
    SqlRows sale;
    try {
        sale = SaleRecords::findWithJoins(saleId);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
        return;
    }
    if (sale.isEmpty())
        return;
    openGated(session, sale.first(), parent, [saved = std::move(saved)](const SqlRow &) {
        if (saved)
            saved();
    });
}
