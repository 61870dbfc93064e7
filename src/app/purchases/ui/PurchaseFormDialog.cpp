/*
 * Runs the window in which a purchase is written, new or existing. The constructor builds the
 * fields, the line table and the totals, then fills them from the given row or sets the defaults
 * of a new purchase. The lines live in m_lines; they come from hand entry, a scan, a product
 * choice or a product created on the spot. A change the model reports runs refreshTotals, which
 * also drives the paid amount until the user types one. submit checks the input, packs it into a
 * PurchaseForm, hands it to PurchaseStore and closes the window only when that succeeds.
 */
#include "app/purchases/ui/PurchaseFormDialog.h"

#include "app/catalog/ProductLookups.h"
#include "app/catalog/ui/ProductFormDialog.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/PurchaseStatus.h"
#include "app/data/StoredEnums.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/CreditLimitError.h"
#include "app/payments/CreditLimitText.h"
#include "app/payments/ui/PaymentMethodOptions.h"
#include "app/purchases/PurchaseHeader.h"
#include "app/purchases/PurchaseStore.h"
#include "app/purchases/PurchaseTotals.h"
#include "app/purchases/ui/PurchaseLineDelegate.h"
#include "app/purchases/ui/PurchaseLinePages.h"
#include "app/purchases/ui/PurchaseLinesModel.h"
#include "app/purchases/ui/QuickSupplierDialog.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/rules/PaymentMethods.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormDate.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/Paginator.h"
#include "app/shell/ui/ScanInput.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *figure(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    return label;
}

// "Add Item": a click adds one line, a double click asks how many.
class AddItemButton : public QPushButton
{
public:
    AddItemButton(std::function<void()> onDouble, QWidget *parent) : QPushButton(t("Add Item"), parent), m_onDouble(std::move(onDouble))
    {
        setToolTip(t("Double-click to add several rows at once"));
    }

protected:
    // Qt delivers a double click as press, release, double click, release, so the first click has
    // already added its line when this runs. The event is not passed to the base class, which
    // would press the button again and turn the last release into a second click.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        event->accept();
        m_onDouble();
    }

private:
    std::function<void()> m_onDouble;
};

} // namespace

// A purchase given here makes the window an edit, an empty optional a new entry; submit passes the
// same m_purchase on to the store. The order of the body matters: the table's signals are
// connected before any line exists, the tax rates are loaded before the lines that may use them,
// and the values come last, followed by one refresh of the supplier and the totals.
PurchaseFormDialog::PurchaseFormDialog(PageSession &session, std::optional<SqlRow> purchase, QWidget *parent)
    : QDialog(parent), m_session(session), m_purchase(std::move(purchase)),
      m_lines(new PurchaseLinesModel(session.settings().allowExpiry(), session.settings().fractionStep(), this)),
      m_view(new QTableView(this)), m_supplier(new FormContactSelect(QStringLiteral("supplier_id"), QStringLiteral("supplier"), this)),
      m_invoice(new FormInput(QStringLiteral("invoice_number"), this)), m_date(new FormDate(QStringLiteral("purchase_date"), this)),
      m_status(new FormSelect(QStringLiteral("status"), this)), m_method(new FormSelect(QStringLiteral("payment_method"), this)),
      m_paid(new FormNumber(QStringLiteral("paid_amount"), 2, false, this)),
      m_discount(new FormNumber(QStringLiteral("discount"), 2, false, this)),
      m_notes(new FormTextarea(QStringLiteral("notes"), 0, 1, this)), m_code(new QLineEdit(this)), m_empty(new QLabel(this)),
      m_balance(new QLabel(this)), m_subtotal(figure(this)), m_tax(figure(this)), m_total(figure(this)), m_due(figure(this)),
      m_save(new QPushButton(t("Save"), this))
{
    setObjectName(QStringLiteral("PurchaseFormDialog"));
    setModal(true);
    // On a phone the fields stand one under the other, the buttons under the code field, the
    // totals above the footer's buttons and the lines scroll sideways within their table.
    const bool phone = SmallViewport::isSmall(parent);
    setMinimumSize(SmallViewport::dialogWidth(parent, 1100), phone ? 0 : 680);
    // As wide as a laptop allows, so the products' names show whole (the screen fit bounds it).
    resize(1320, 768);
    const bool editing = m_purchase.has_value();
    const DialogFrame frame = DialogFrame::build(
        this, editing ? t("Edit Purchase") : t("New Purchase"),
        editing ? t("Update the information and save your changes") : t("Please fill in the required information to create a new record"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    m_supplier->setLabel(t("Supplier"));
    m_supplier->setPlaceholder(t("Supplier"));
    auto *addSupplier = new QPushButton(t("Add Supplier"), this);
    addSupplier->setObjectName(QStringLiteral("addSupplier"));
    // In a QDialog a push button is autoDefault unless told otherwise, so Enter in a field could
    // press it. It is turned off here and for Add Item, Add Product, Cancel and Save, which keeps
    // Enter in the code field from adding rows or saving.
    addSupplier->setAutoDefault(false);
    connect(addSupplier, &QPushButton::clicked, this, &PurchaseFormDialog::openAddSupplier);
    auto *supplierRow = new QHBoxLayout;
    supplierRow->addWidget(m_supplier, 1);
    supplierRow->addWidget(addSupplier, 0, Qt::AlignBottom);
    m_invoice->setLabel(t("Invoice Number"));
    m_date->setLabel(t("Purchase Date"));
    m_status->setLabel(t("Status"));
    m_status->setRequired(true);
    m_status->setOptions({{QString(storedText(PurchaseStatus::Draft)), t("Draft"), {}, {}},
                          {QString(storedText(PurchaseStatus::Received)), t("Received"), {}, {}},
                          {QString(storedText(PurchaseStatus::Cancelled)), t("Cancelled"), {}, {}}});
    auto *statusHint = new QLabel(t("Received purchases add their items to product stock"), this);
    statusHint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(UiTheme::colors().muted.name()));
    m_method->setLabel(t("Payment Method"));
    m_method->setOptions(PaymentMethodOptions::of(session.settings()));
    m_paid->setLabel(t("Paid Amount"));
    m_discount->setLabel(t("Discount"));
    m_notes->setLabel(t("Notes"));
    // Two rows of six, so the lines below keep the height of the screen.
    statusHint->setWordWrap(true);
    m_balance->setWordWrap(true);
    auto *notesSide = new QVBoxLayout;
    notesSide->setSpacing(2);
    notesSide->addStretch(1);
    notesSide->addWidget(statusHint);
    notesSide->addWidget(m_balance);
    if (phone) {
        int row = 0;
        grid->addLayout(supplierRow, row++, 0);
        for (QWidget *field : std::initializer_list<QWidget *>{m_invoice, m_date, m_status, m_method, m_paid, m_discount, m_notes})
            grid->addWidget(field, row++, 0);
        grid->addLayout(notesSide, row, 0);
    } else {
        // Both rows fill six columns: supplier 2 + four single fields in the first, paid 1 +
        // discount 1 + notes 2 + hints 2 in the second. A field added here has to keep those sums,
        // and needs its place in the phone list above as well.
        grid->addLayout(supplierRow, 0, 0, 1, 2);
        grid->addWidget(m_invoice, 0, 2);
        grid->addWidget(m_date, 0, 3);
        grid->addWidget(m_status, 0, 4);
        grid->addWidget(m_method, 0, 5);
        grid->addWidget(m_paid, 1, 0);
        grid->addWidget(m_discount, 1, 1);
        grid->addWidget(m_notes, 1, 2, 1, 2);
        grid->addLayout(notesSide, 1, 4, 1, 2);
        for (int column = 0; column < 6; ++column)
            grid->setColumnStretch(column, 1);
    }
    frame.body->addLayout(grid);

    auto *codeRow = new QHBoxLayout;
    m_code->setObjectName(QStringLiteral("purchaseCode"));
    m_code->setPlaceholderText(t("Scan barcode or SKU"));
    connect(ScanInput::attach(m_code), &ScanInput::entered, this, [this](const QString &code) {
        // scanCode sets this again when it is about to offer the product form for the code. It is
        // emptied first so that the check below speaks of this scan and not of an earlier one.
        m_codeForNewProduct.clear();
        const ScanReply reply = scanCode(code);
        // A code the product form takes is not also reported as missing.
        if (reply.ok == false && !reply.message.isEmpty() && reply.message != t("No results found") && m_codeForNewProduct.isEmpty())
            ToastService::current().warn(t("Not Found"), reply.message);
    });
    auto *scanner = new BarcodeScanButton(this);
    m_scanner = scanner;
    scanner->setContinuous(true);
    // The camera's reply goes back to the scan button, so no toast is raised here. The true flag
    // tells scanCode to close the scanner before it opens a product form.
    scanner->setHandler([this](const QString &code) { return scanCode(code, true); });
    auto *addItem = new AddItemButton([this] {
        // The click that began the double click has already added a line through the clicked
        // handler below, so empty lines at the end are cleared before the number is asked. A
        // cancelled prompt adds nothing.
        m_lines->dropTrailingEmpty(2);
        bool ok = false;
        const int count = QInputDialog::getInt(this, t("Add Item"), t("Rows to add"), 10, 1, 1000, 1, &ok);
        if (ok)
            addRows(count);
    }, this);
    addItem->setObjectName(QStringLiteral("addItem"));
    addItem->setAutoDefault(false);
    connect(addItem, &QPushButton::clicked, this, [this] { addRows(1); });
    // On a phone the keys stand on a row of their own under the code field.
    if (phone)
        frame.body->addWidget(m_code);
    else
        codeRow->addWidget(m_code, 1);
    codeRow->addWidget(scanner);
    codeRow->addWidget(addItem);
    if (hasPermission(QStringLiteral("products.create"))) {
        auto *addProduct = new QPushButton(t("Add Product"), this);
        addProduct->setObjectName(QStringLiteral("addProduct"));
        addProduct->setAutoDefault(false);
        // -1 stands for "no particular line": takeNewProduct then looks for an empty line or
        // appends one.
        connect(addProduct, &QPushButton::clicked, this, [this] { openProductForm(-1, {}); });
        codeRow->addWidget(addProduct);
    }
    frame.body->addLayout(codeRow);

    m_view->setObjectName(QStringLiteral("purchaseLines"));
    m_view->setMinimumHeight(120);
    m_notes->setMaximumHeight(84);
    m_view->setModel(m_lines);
    auto *delegate = new PurchaseLineDelegate(m_view);
    m_view->setItemDelegate(delegate);
    connect(delegate, &PurchaseLineDelegate::productChosen, this, &PurchaseFormDialog::chooseProduct);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(40);
    m_view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_view->setColumnWidth(m_lines->sectionOf(PurchaseLinesModel::Number), 40);
    m_view->horizontalHeader()->setSectionResizeMode(m_lines->sectionOf(PurchaseLinesModel::Product), QHeaderView::Stretch);
    // The width follows what lineActions puts in the cell. Two buttons need 30 + 4 + 30 plus
    // margins of 8, which is 72 of the 84; one needs 38 of the 48. The permission tested must stay
    // the same in both places.
    m_view->setColumnWidth(m_lines->sectionOf(PurchaseLinesModel::Remove),
                           hasPermission(QStringLiteral("products.create")) ? 84 : 48);
    m_view->setColumnWidth(m_lines->sectionOf(PurchaseLinesModel::Unit), 150);
    m_view->setColumnWidth(m_lines->sectionOf(PurchaseLinesModel::Tax), 120);
    frame.body->addWidget(m_view, 1);
    m_paginator = new Paginator(this);
    m_paginator->setObjectName(QStringLiteral("purchaseLinePages"));
    frame.body->addWidget(m_paginator);
    m_empty->setText(t("No items added yet"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(UiTheme::colors().muted.name()));
    frame.body->addWidget(m_empty);
    connect(m_lines, &PurchaseLinesModel::linesChanged, this, &PurchaseFormDialog::refreshTotals);
    // Index widgets belong to the view and not to the model, so a row has its buttons only because
    // this handler puts them there. It has to be connected before the first line is appended, and
    // after setModel, so that the view has taken note of the new rows when it is given their
    // widgets.
    connect(m_lines, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        const int column = m_lines->sectionOf(PurchaseLinesModel::Remove);
        for (int row = first; row <= last; ++row)
            m_view->setIndexWidget(m_lines->index(row, column), lineActions());
    });
    m_pages = new PurchaseLinePages(m_view, m_lines, m_paginator, this);

    // The totals beside the buttons, under the lines, without a row of their own; on a phone
    // two a row above the buttons.
    const QList<QPair<QString, QLabel *>> figures{
        {t("Subtotal"), m_subtotal}, {t("Tax"), m_tax}, {t("Grand Total"), m_total}, {t("Due"), m_due}};
    if (phone) {
        auto *totals = new QGridLayout;
        totals->setHorizontalSpacing(14);
        for (int i = 0; i < figures.size(); ++i) {
            // A caption and its figure take two grid columns, so the fourth pair (i = 3) lands in
            // row 1, columns 2 and 3.
            totals->addWidget(new QLabel(figures.at(i).first, this), i / 2, (i % 2) * 2);
            totals->addWidget(figures.at(i).second, i / 2, (i % 2) * 2 + 1);
        }
        frame.body->addLayout(totals);
    } else {
        auto *totals = new QHBoxLayout;
        totals->setSpacing(6);
        for (int i = 0; i < figures.size(); ++i) {
            if (i > 0)
                totals->addSpacing(14);
            totals->addWidget(new QLabel(figures.at(i).first, this));
            totals->addWidget(figures.at(i).second);
        }
        frame.footer->addLayout(totals);
    }

    auto *cancel = new QPushButton(t("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save->setObjectName(QStringLiteral("savePurchase"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &PurchaseFormDialog::submit);
    frame.footer->addStretch(1);
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_save);

    // The rates are read before any line is filled, so the model knows them when a saved line
    // names one. A failed read is shown as a toast and the window still opens, without rates to
    // choose from.
    try {
        QList<PurchaseLinesModel::TaxRate> rates;
        // An entry carries the rate's id for storing, a label such as "Standard (15%)" for the
        // list, and the bare number for the tax sum.
        for (const SqlRow &rate : PurchaseStore::activeTaxRates())
            rates.append({rate.value("id"), QStringLiteral("%1 (%2%)").arg(rate.text("name"), formatQuantity(rate.value("rate"))),
                          rate.toDouble("rate")});
        m_lines->setTaxRates(rates);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }

    connect(m_method, &FormField::valueChanged, this, &PurchaseFormDialog::refreshTotals);
    connect(m_discount, &FormField::valueChanged, this, &PurchaseFormDialog::refreshTotals);
    // The form's own writes to the paid amount are silent, so any change heard is typed.
    connect(m_paid, &FormField::valueChanged, this, [this] {
        m_paidTyped = true;
        refreshTotals();
    });
    connect(m_supplier, &FormField::valueChanged, this, &PurchaseFormDialog::refreshSupplier);

    if (editing) {
        // This has to come before loadExisting: filling the method, the discount and the lines can
        // run refreshTotals, which would otherwise write the grand total over the stored paid
        // amount.
        m_paidTyped = true; // an existing purchase's paid amount never follows the total
        loadExisting();
    } else {
        m_date->setValue(stamp::todayLocal());
        m_status->setValue(QString(storedText(PurchaseStatus::Received)));
        m_method->setValue(PaymentMethodOptions::initial(session.settings()));
        m_discount->setValue(0);
        // A new purchase starts with one empty line to type into; submit does not accept it until
        // a line counts.
        m_lines->appendEmpty();
    }
    // Both are called outright, so the balance and the figures fit the final values whichever of
    // the setters above sent a signal.
    refreshSupplier();
    refreshTotals();
}

// Fills the form from m_purchase, which must hold a row: it is dereferenced without a test, and
// the constructor calls this only when editing. The header fields come from the row already at
// hand, while the lines and their products are read from the database.
void PurchaseFormDialog::loadExisting()
{
    const PurchaseHeader purchase = PurchaseHeader::of(*m_purchase);
    m_supplier->setValue(purchase.supplierId);
    m_invoice->setValue(purchase.invoiceNumber);
    m_notes->setValue(purchase.notes);
    // Ten characters are the yyyy-MM-dd part; the field holds a day only, and submit adds a time
    // of day again.
    m_date->setValue(purchase.purchaseDate.left(10));
    // A row without a status opens as received, the same choice a new purchase starts with.
    m_status->setValue(purchase.status.isEmpty() ? QString(storedText(PurchaseStatus::Received)) : purchase.status);
    // A draft made under a method switched off since keeps it, as the store does.
    const QString method = PaymentMethods::selection(purchase.paymentMethod);
    // The options are set before the value, as the list built in the constructor knows only the
    // settings and may lack this purchase's method.
    m_method->setOptions(PaymentMethodOptions::of(m_session.settings(), method));
    m_method->setValue(method);
    m_paid->setValue(purchase.totals.paidAmount);
    m_discount->setValue(purchase.totals.discount);
    try {
        const SqlRows items = PurchaseStore::findItems(purchase.id);
        // The product ids are gathered first so that one look-up serves the whole purchase instead
        // of one for each line.
        QVariantList ids;
        for (const SqlRow &item : items)
            ids.append(item.value("product_id"));
        const QMap<qint64, LookupProduct> products = ProductLookups::findPurchasableProductsByIds(ids);
        // The rows are made in one go and then filled by index, so row i of the table is item i of
        // the stored order.
        m_lines->appendEmpty(int(items.size()));
        for (int row = 0; row < items.size(); ++row) {
            const SqlRow &item = items.at(row);
            PurchaseLinesModel::Entry entry;
            // QMap::value returns a default LookupProduct when the look-up did not return this id.
            // The line is still built then: its name, quantity, cost and unit come from the saved
            // item, and only the unit list and the expiry rules depend on the product.
            const LookupProduct product = products.value(item.value("product_id").toLongLong());
            entry.productName = item.text("product_name");
            entry.units = product.units;
            // Expiry needs both the shop's setting and the product's own flag; either one being
            // off turns it off for the line.
            entry.allowExpiry = m_session.settings().allowExpiry() && product.row.toInt("allow_expiry");
            entry.expireAfterValue = product.row.value("expire_after_value");
            entry.expireAfterType = product.row.text("expire_after_type");
            // Finds the place of the saved unit in the product's unit list. When the item has no
            // unit id, or the list no longer holds it, unitIndex keeps its starting value.
            for (int i = 0; i < entry.units.size(); ++i)
                if (!item.isNull("product_unit_id") && entry.units.at(i).value == item.value("product_unit_id").toLongLong())
                    entry.unitIndex = i;
            PurchaseLine &line = entry.line;
            line.productId = item.value("product_id").toLongLong();
            line.productUnitId = item.value("product_unit_id");
            // A null factor means one to one: a quantity of 5 then stands for 5 of the product's
            // own unit. The factor is taken from the item and not from the product's present
            // units, so the line opens as it was saved.
            line.unitFactor = item.isNull("unit_factor") ? 1.0 : item.toDouble("unit_factor");
            line.unitName = item.isNull("product_unit_id") ? QString() : item.text("unit_name");
            line.quantity = item.toDouble("quantity");
            line.unitCost = item.toDouble("unit_cost");
            line.discount = item.toDouble("discount");
            line.taxRateId = item.value("tax_rate_id");
            line.taxRate = item.toDouble("tax_rate");
            line.packingDate = item.text("packing_date");
            line.expiryDate = item.text("expiry_date");
            m_lines->setEntry(row, entry);
        }
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

QString PurchaseFormDialog::methodValue() const
{
    return m_method->value().toString();
}

// Recomputes the figures from the lines and the discount, and settles the paid field on the way.
// It runs on a change of lines, method, discount or paid amount, so whatever it writes itself must
// not signal back into it.
void PurchaseFormDialog::refreshTotals()
{
    const double discount = num::fromValue(m_discount->value(), 0);
    const PurchaseTotals totals = m_lines->totals(discount);
    // A deferred method means nothing is paid now, so the field is set to 0 and locked. When the
    // user leaves that method without having typed an amount, the branch below fills in the total
    // again.
    const bool deferred = methodValue() == PaymentMethods::Deferred;
    if (deferred) {
        if (num::fromValue(m_paid->value(), 0) != 0) {
            const QSignalBlocker quiet(m_paid);
            m_paid->setValue(0);
        }
    } else if (!m_paidTyped) {
        // Unblocked, this write would reach the valueChanged handler, which would set m_paidTyped
        // and call this method again; the paid amount would then stop following the total after
        // its first update.
        const QSignalBlocker quiet(m_paid);
        m_paid->setValue(m_session.settings().round(totals.grandTotal));
    }
    m_paid->setEnabled(!deferred);
    // The payment counted is capped at the total. With a total of 210, a typed 150 leaves 60 due,
    // while a typed 250 counts as 210 and leaves 0. Only the figure shown is capped; the field
    // keeps what was typed.
    const double paid = deferred ? 0.0 : std::min(num::fromValue(m_paid->value(), 0), totals.grandTotal);
    const double due = std::max(0.0, totals.grandTotal - paid);
    m_subtotal->setText(formatMoney(totals.subtotal));
    m_tax->setText(formatMoney(totals.taxTotal));
    m_total->setText(formatMoney(totals.grandTotal));
    m_due->setText(formatMoney(due));
    m_due->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;")
                             .arg(due > 0 ? UiTheme::colors().warn.name() : UiTheme::colors().text.name()));
    m_empty->setVisible(m_lines->rowCount() == 0);
}

// Shows the chosen supplier's balance, and the credit limit when it is above zero. The label is
// cleared and hidden when purchases on credit are switched off or no supplier is chosen, as the
// figures matter only for a debt that may grow.
void PurchaseFormDialog::refreshSupplier()
{
    const QVariant id = m_supplier->value();
    // Each call takes a new number, and a look-up shows its result only while its number is still
    // the latest. If call 5 begins before call 4 has its answer, 4 is dropped. The number is taken
    // before the early return, so clearing the supplier also outdates a look-up under way.
    const int request = ++m_supplierRequest;
    if (!m_session.settings().allowPaymentDeferred() || id.isNull() || !id.isValid() || id.toString().isEmpty()) {
        m_balance->clear();
        m_balance->hide();
        return;
    }
    try {
        const std::optional<SqlRow> contact = balance::findContact(id);
        if (request != m_supplierRequest || !contact)
            return;
        const double current = contact->toDouble("balance");
        QString text = QStringLiteral("%1: %2").arg(t("Balance"), formatMoney(current));
        if (contact->toDouble("credit_limit") > 0)
            text += QStringLiteral("    %1: %2").arg(t("Credit Limit"), formatMoney(contact->value("credit_limit")));
        m_balance->setText(text);
        // A balance above zero is drawn in the warning colour; at zero or below, the empty style
        // sheet removes a colour left by the supplier before.
        m_balance->setStyleSheet(current > 0 ? QStringLiteral("color: %1; font-weight: 600;").arg(UiTheme::colors().warn.name())
                                             : QString());
        m_balance->show();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

void PurchaseFormDialog::addRows(int count)
{
    // A count below 1 still adds one row.
    m_lines->appendEmpty(std::max(1, count));
    m_view->scrollToBottom();
}

// Handles the product picked in the table's editor. The product is read again by its id, so the
// line gets its current data; if it can't be found for purchase, the line stays as it was.
void PurchaseFormDialog::chooseProduct(int row, qint64 productId)
{
    try {
        const std::optional<LookupProduct> product = ProductLookups::findPurchasableProduct(productId);
        if (product)
            m_lines->setProduct(row, *product);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

// Looks up a code from the field or the camera and answers with a reply, leaving it to the caller
// to show it. A known product goes onto a line; a pack unit's code is refused with advice; an
// unknown code is refused too, and a user who may create products also gets the product form with
// the code filled in. Exceptions become failed replies, so none reaches the scanner.
ScanReply PurchaseFormDialog::scanCode(const QString &raw, bool fromCamera)
{
    const QString code = raw.trimmed();
    if (code.isEmpty())
        return ScanReply(false, t("No results found"));
    try {
        const std::optional<LookupProduct> product = ProductLookups::findPurchasableProductByCode(code);
        if (!product) {
            // A carton's code belongs to its product's pack unit: purchases take a pack through
            // the line's unit, and a new product could not have that code.
            if (const std::optional<SqlRow> holder = ProductLookups::findPackUnitHolder(code)) {
                const QString unit = holder->text(QStringLiteral("unit_name"));
                // The hint names the unit, or its factor when it has no name: a nameless pack of
                // 12 reads "× 12".
                return ScanReply(false, t("The code \"{code}\" belongs to a pack unit of \"{product}\" ({unit}): add the product and choose that unit",
                                          {{"code", code},
                                           {"product", holder->text(QStringLiteral("product_name"))},
                                           {"unit", unit.isEmpty() ? QStringLiteral("× ") + formatQuantity(holder->toDouble(QStringLiteral("factor"))) : unit}}));
            }
            const QString message = t("No product matches \"{code}\"", {{"code", code}});
            if (hasPermission(QStringLiteral("products.create"))) {
                // The camera closes first, so the product form is not opened behind it.
                m_codeForNewProduct = code;
                // Queued, so the form opens from the event loop after this method has returned its
                // reply and the caller has dealt with it. The code is captured by value, as the
                // caller's string may be gone by then.
                QMetaObject::invokeMethod(
                    this,
                    [this, code, fromCamera] {
                        if (fromCamera && m_scanner)
                            m_scanner->close();
                        openProductForm(-1, code);
                    },
                    Qt::QueuedConnection);
            }
            return ScanReply(false, message);
        }
        const qint64 id = product->row.value("id").toLongLong();
        // This must be worked out before addScanned, since afterwards the product would be found
        // in any case. Only lines on the first unit (index 0) count as a match.
        bool existed = false;
        for (int row = 0; row < m_lines->rowCount(); ++row)
            existed = existed || (m_lines->entry(row).line.productId == id && m_lines->entry(row).unitIndex == 0);
        const int row = m_lines->addScanned(*product);
        // The lines are paged, so the line just scanned may be on a page that is not showing.
        m_pages->showRow(row);
        const QString name = m_lines->entry(row).productName;
        // A repeated scan answers with the new quantity, as in "Milk × 3", and a first one with
        // the name alone, so the user can tell the two apart without looking at the table.
        return existed ? ScanReply(name + QStringLiteral(" × ") + formatQuantity(m_lines->entry(row).line.quantity))
                       : ScanReply(name);
    } catch (const std::exception &error) {
        return ScanReply(false, FailureText::forUser(error));
    }
}

// Opens the product form and returns at once; the result arrives later through the saved signal.
// row is the line that asked for the product, or -1 for none, and travels in the connection to
// takeNewProduct. The dialog deletes itself on closing, so no pointer to it is kept.
void PurchaseFormDialog::openProductForm(int row, const QString &barcode)
{
    ProductFormDialog::Options options;
    options.initialBarcode = barcode;
    auto *dialog = new ProductFormDialog(m_session, options, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ProductFormDialog::saved, this, [this, row](qint64 id) { takeNewProduct(id, row); });
    dialog->open();
}

// Builds the buttons for one row of the table. The caller hands the cell to setIndexWidget, and
// the view owns it from then on.
QWidget *PurchaseFormDialog::lineActions()
{
    auto *cell = new QWidget(m_view);
    cell->setObjectName(QStringLiteral("purchaseLineActions"));
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    const QColor muted = UiTheme::colors().muted;
    if (hasPermission(QStringLiteral("products.create"))) {
        auto *addProduct = new QToolButton(cell);
        addProduct->setObjectName(QStringLiteral("lineAddProduct"));
        addProduct->setIcon(KitIcons::icon(QStringLiteral("plus"), UiTheme::colors().primary, 16));
        addProduct->setToolTip(t("Add Product"));
        addProduct->setAccessibleName(t("Add Product"));
        addProduct->setFixedSize(30, 30);
        connect(addProduct, &QToolButton::clicked, this, [this, cell] {
            const int line = rowOfActions(cell);
            if (line >= 0)
                openProductForm(line, {});
        });
        row->addWidget(addProduct);
    }
    auto *remove = new QToolButton(cell);
    remove->setObjectName(QStringLiteral("lineRemove"));
    remove->setIcon(KitIcons::icon(QStringLiteral("trash"), muted, 16));
    remove->setToolTip(t("Delete"));
    remove->setAccessibleName(t("Delete"));
    remove->setFixedSize(30, 30);
    connect(remove, &QToolButton::clicked, this, [this, cell] {
        const int line = rowOfActions(cell);
        if (line >= 0)
            m_lines->removeLine(line);
    });
    row->addWidget(remove);
    return cell;
}

// Finds a row by comparing widget pointers down the column. It gives -1 when the cell is no longer
// on any line, and callers must test for that before using the result.
int PurchaseFormDialog::rowOfActions(const QWidget *actions) const
{
    const int column = m_lines->sectionOf(PurchaseLinesModel::Remove);
    for (int line = 0; line < m_lines->rowCount(); ++line)
        if (m_view->indexWidget(m_lines->index(line, column)) == actions)
            return line;
    return -1;
}

// Puts a product just created onto a line. It is read back through the purchase look-up, so a
// product saved as not purchasable gives a warning and leaves the lines alone.
void PurchaseFormDialog::takeNewProduct(qint64 productId, int row)
{
    try {
        const std::optional<LookupProduct> product = ProductLookups::findPurchasableProduct(productId);
        if (!product) {
            ToastService::current().warn(t("Not Found"), t("The new product is not available for purchase"));
            return;
        }
        // The asking line is used if it still exists, else the first empty one, else a new one at
        // the end. With three filled lines and row -1, the product goes to a new line at index 3.
        int target = row >= 0 && row < m_lines->rowCount() ? row : m_lines->firstEmptyRow();
        if (target < 0) {
            m_lines->appendEmpty();
            target = m_lines->rowCount() - 1;
        }
        m_lines->setProduct(target, *product);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

void PurchaseFormDialog::openAddSupplier()
{
    auto *dialog = new QuickSupplierDialog(m_session, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QuickSupplierDialog::chosen, this, &PurchaseFormDialog::chooseSupplier);
    dialog->open();
}

void PurchaseFormDialog::chooseSupplier(const SqlRow &supplier)
{
    m_supplier->choose(FormContactSelect::optionOf(supplier));
}

// Returns true only after the store has saved and the window is accepted. The checks run before
// anything is sent, and on a refusal or an error the window stays open with the input as typed.
bool PurchaseFormDialog::submit()
{
    if (m_status->value().toString().isEmpty()) {
        m_status->setError(t("validate.required", {{"field", t("Status")}}));
        return false;
    }
    if (!m_lines->hasCountedLine()) {
        ToastService::current().warn(t("Rejected Proccess"), t("Add at least one item"));
        return false;
    }
    // Read once, so the discount that is checked is the same one that goes into the form.
    const double discount = num::fromValue(m_discount->value(), 0);
    if (const std::optional<AppError> refusal = PurchaseTotals::discountError(m_lines->lines(), discount)) {
        ToastService::current().error(t("Rejected Proccess"), FailureText::forUser(*refusal), 4000);
        return false;
    }
    PurchaseForm form;
    form.supplierId = m_supplier->value();
    form.invoiceNumber = m_invoice->value().toString();
    const QString day = m_date->value().toString().left(10);
    // One reading of the clock for both parts, so that a save at midnight keeps its own day.
    const QDateTime now = Clock::current().now().toLocalTime();
    // The time of day is that of the save, even when the user picked another day or is editing an
    // older purchase. An empty date field falls back to today.
    form.purchaseDate = (day.isEmpty() ? now.date().toString(Qt::ISODate) : day) + QLatin1Char(' ') +
                        now.time().toString(QStringLiteral("HH:mm:ss"));
    form.status = m_status->value().toString();
    form.discount = discount;
    form.paymentMethod = methodValue();
    // Without a payment method there is nothing to pay by, so zero is sent whatever the field
    // shows.
    form.paidAmount = form.paymentMethod.isEmpty() ? QVariant(0) : m_paid->value();
    form.notes = m_notes->value().toString();
    form.lines = m_lines->lines();
    try {
        // An empty m_purchase makes the store create a purchase, a filled one makes it update that
        // row.
        const SqlRow saved = m_session.store<PurchaseStore>().createOrUpdate(form, m_purchase);
        ToastService::current().recordSaved(m_purchase.has_value());
        // The this-> is needed because the local variable saved hides the signal of the same name.
        // Listeners are told before accept() closes the window.
        emit this->saved(saved);
        accept();
        return true;
    } catch (const CreditLimitError &error) {
        // This handler has to stand before the general one, as handlers are tried in order. The
        // limit is checked before any write, so the user can change the payment or the lines and
        // save again.
        ToastService::current().error(t("Rejected Proccess"), creditLimitText(error, CreditHolder::Supplier), 4000);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    return false;
}
