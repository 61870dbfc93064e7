/*
 * Builds a return from free lines kept in m_lines; the row widgets are only a picture of them.
 * Choosing a product or unit, scanning, adding and removing change m_lines and then call
 * rebuild(), which makes all rows anew, while typing a quantity, price or discount just writes the
 * value back and refreshes the totals. Row handlers find their line by the index captured at the
 * last rebuild, so lines and rows have to change together. save() checks the method and customer,
 * copies the usable lines into a SaleReturnInput and hands it to RefundSubmit.
 */
#include "app/sales/ui/RefundWithoutInvoiceDialog.h"

#include "app/catalog/ProductLookups.h"
#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/sales/SaleReturnStore.h"
#include "app/sales/ui/RefundSubmit.h"
#include "app/payments/ui/PaymentMethodOptions.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/QuantityStepper.h"
#include "app/shell/ui/ScanInput.h"
#include "app/shell/ui/ToastService.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QHash>
#include <QLocale>

#include <memory>

namespace {

QString unitLabel(const LookupUnit &unit)
{
    const QString name = unit.unitName.isEmpty() ? t("Base unit") : unit.unitName;
    // A unit with value 0 shows its name alone; others add their factor, so a unit named Box with
    // factor 12 reads "Box (×12)".
    return unit.value == 0 ? name : name + QStringLiteral(" (×") + num::shortest(unit.factor) + QLatin1Char(')');
}

SelectOption productOption(const LookupProduct &product)
{
    // The id is the option's value, and the row's select handler uses it to find the full product
    // again among its search results.
    return {product.row.value(QStringLiteral("id")), product.row.text(QStringLiteral("name")), {}, {}};
}

// The widths of a line's columns, shared by the captions over the lines and every line, so
// that one row of captions names them all and each line is one compact row.
constexpr int kNumberWidth = 24;
// Product and unit share the width the fixed columns leave, 3 parts to 2: of 500 free pixels they
// get about 300 and 200. The least widths stop them from shrinking further.
constexpr int kProductStretch = 3;
constexpr int kUnitStretch = 2;
constexpr int kProductLeast = 160;
constexpr int kUnitLeast = 120;
constexpr int kQuantityWidth = 150;
constexpr int kAmountWidth = 110;
constexpr int kRemoveWidth = 36;

// Captions and lines both take their layout from here, because equal margins and gaps are what
// keeps the columns under their titles.
QHBoxLayout *lineLayout(QWidget *host)
{
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

// A line's product and unit selects carry the captions row's titles, not their own.
void hideOwnLabel(QWidget *field)
{
    // Works by object name; a field without such a child stays as it is.
    if (auto *label = field->findChild<QLabel *>(QStringLiteral("fieldLabel")))
        label->hide();
}

QWidget *captionsRow()
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("refundCaptions"));
    QHBoxLayout *row = lineLayout(host);
    // A width above 0 fixes the caption. With 0 the column stretches instead, and `least` is the
    // width it can't go under.
    const auto caption = [row](const QString &text, int width, int stretch = 0, int least = 0) {
        auto *label = new QLabel(text);
        label->setObjectName(QStringLiteral("fieldLabel"));
        if (width > 0)
            label->setFixedWidth(width);
        else
            label->setMinimumWidth(least);
        row->addWidget(label, stretch);
    };
    caption(QStringLiteral("#"), kNumberWidth);
    caption(t("Product"), 0, kProductStretch, kProductLeast);
    caption(t("Unit"), 0, kUnitStretch, kUnitLeast);
    caption(t("Quantity"), kQuantityWidth);
    caption(t("Unit Price"), kAmountWidth);
    caption(t("Discount"), kAmountWidth);
    caption(t("Line Total"), kAmountWidth);
    // Holds the place of the remove button, which has no caption, so the stretched captions don't
    // spread into its column.
    row->addSpacing(kRemoveWidth);
    return host;
}

QLineEdit *amountEdit(double value)
{
    auto *edit = new QLineEdit(num::shortest(value));
    auto *validator = new QDoubleValidator(0, 1e12, 2, edit);
    // Standard notation keeps out exponents such as 1e5, and the C locale makes the point the
    // decimal separator whatever the system's language is.
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    edit->setFixedWidth(kAmountWidth);
    return edit;
}

} // namespace

// Null when the line has no product or the index lies outside its units, so callers test it first.
// The pointer reaches into the line's own product and must not be kept once the line or m_lines
// changes.
const LookupUnit *RefundWithoutInvoiceDialog::Line::unit() const
{
    if (!product || unitIndex < 0 || unitIndex >= product->units.size())
        return nullptr;
    return &product->units[unitIndex];
}

RefundWithoutInvoiceDialog::RefundWithoutInvoiceDialog(PageSession &session, QWidget *parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("refundWithoutInvoiceDialog"));
    setModal(true);
    // The fixed columns take 540 pixels, the seven gaps of 8 take 56 and the two least widths 280,
    // together 876. The dialog has to stay wider than that, since the line area has no horizontal
    // scroll bar.
    setMinimumWidth(1060);
    // Comes before the payment methods below, which are made from these settings.
    m_session.settings().load();
    const SettingStore &settings = m_session.settings();
    DialogFrame frame = DialogFrame::build(this, t("New Sales Return"),
                                           t("Refund products sold without an invoice in the system, e.g. before you started using it"));

    auto *fields = new QHBoxLayout;
    m_customer = new FormContactSelect(QStringLiteral("customer_id"), QStringLiteral("customer"));
    m_customer->setLabel(t("Customer"));
    m_customer->setPlaceholder(t("Walk-in customer"));
    fields->addWidget(m_customer, 1);
    m_method = new FormSelect(QStringLiteral("payment_method"));
    m_method->setLabel(t("Payment Method"));
    m_method->setRequired(true);
    m_method->setOptions(PaymentMethodOptions::of(settings));
    m_method->setValue(PaymentMethodOptions::initial(settings));
    connect(m_method, &FormField::valueChanged, m_method, [this] { m_method->clearError(); });
    // save() shows the missing customer of a deferred payment as an error on the method field, so
    // picking a customer has to clear it there as well.
    connect(m_customer, &FormField::valueChanged, m_method, [this] { m_method->clearError(); });
    fields->addWidget(m_method, 1);
    frame.body->addLayout(fields);

    auto *codeRow = new QHBoxLayout;
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("refundCode"));
    m_code->setPlaceholderText(t("Scan barcode or SKU"));
    // A code entered here reports a failure as a toast; an empty message means a line took the
    // code.
    connect(ScanInput::attach(m_code), &ScanInput::entered, this, [this](const QString &code) {
        const QString message = scan(code);
        if (!message.isEmpty())
            ToastService::current().warn(t("Not Found"), message);
    });
    codeRow->addWidget(m_code, 1);
    m_camera = new BarcodeScanButton;
    m_camera->setContinuous(true);
    // The camera gets the message back as its reply instead of a toast: a default ScanReply when a
    // line took the code, a false one with the text otherwise.
    m_camera->setHandler([this](const QString &code) {
        const QString message = scan(code, true);
        return message.isEmpty() ? ScanReply() : ScanReply(false, message);
    });
    codeRow->addWidget(m_camera);
    frame.body->addLayout(codeRow);

    m_rowsHost = new QWidget;
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The lines are laid out to the dialog's width; only their number scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_rowsHost);
    scroll->setMinimumHeight(260);
    frame.body->addWidget(scroll, 1);
    m_empty = new QLabel(t("No items added yet"));
    m_empty->setAlignment(Qt::AlignCenter);
    frame.body->addWidget(m_empty);
    auto *add = new QPushButton(t("Add Item"));
    add->setObjectName(QStringLiteral("refundAddItem"));
    add->setProperty("variant", "outlined");
    add->setIcon(KitIcons::icon(QStringLiteral("plus"), {}, 16));
    connect(add, &QPushButton::clicked, this, &RefundWithoutInvoiceDialog::addLine);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch();
    frame.body->addLayout(addRow);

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
    auto *saveButton = new QPushButton(t("Save"));
    saveButton->setObjectName(QStringLiteral("refundSave"));
    saveButton->setIcon(KitIcons::icon(QStringLiteral("check"), {}, 16));
    connect(saveButton, &QPushButton::clicked, this, &RefundWithoutInvoiceDialog::save);
    frame.footer->addWidget(saveButton);

    // The dialog opens with one blank line, ready for a product. rebuild() has to come last
    // because it uses m_rows, m_empty and m_total, which are created above.
    m_lines.append(Line{});
    rebuild();
}

// Units sold in fractions move by the shop's fraction step, others by 1. A line without a product
// has no unit and also gets 1.
double RefundWithoutInvoiceDialog::stepOf(const Line &line) const
{
    const LookupUnit *unit = line.unit();
    return unit && unit->unitIsFraction ? m_session.settings().fractionStep() : 1.0;
}

// Discards all rows and makes them again from m_lines. Whatever a field holds must already be
// written to its line, or it is lost here.
void RefundWithoutInvoiceDialog::rebuild()
{
    // Later, not now: the button or field that asked for the rebuild may be one of them.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once because the deletion waits for the event loop, and the old row would
            // show beside the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() gives up ownership of the layout item, and the item doesn't own its widget, so
        // the two are freed separately.
        delete item;
    }
    // The old labels are on their way to deletion. The list is filled again below in line order,
    // which lets refreshTotals() pair label and line by index.
    m_lineTotals.clear();
    if (!m_lines.isEmpty())
        m_rows->addWidget(captionsRow());
    for (int index = 0; index < m_lines.size(); ++index) {
        const Line &line = m_lines[index];
        auto *host = new QWidget;
        host->setObjectName(QStringLiteral("refundLine"));
        QHBoxLayout *row = lineLayout(host);
        auto *number = new QLabel(QString::number(index + 1));
        number->setFixedWidth(kNumberWidth);
        row->addWidget(number);

        auto *product = new FormSelect(QStringLiteral("product_id"));
        product->setLabel(t("Product"));
        product->setPlaceholder(t("Select product"));
        // A select's option carries only an id and a name, while choose() needs the whole product
        // with its units and price. The searches of this row collect their products here by id,
        // and the handlers share the hash, so it lives as long as they do.
        auto found = std::make_shared<QHash<qint64, LookupProduct>>();
        product->setRemote(
            [found](const QString &text) {
                SelectOptions options;
                for (const LookupProduct &candidate : ProductLookups::searchReturnableProducts(text)) {
                    found->insert(candidate.row.toInt(QStringLiteral("id")), candidate);
                    options.append(productOption(candidate));
                }
                return options;
            },
            [this, index](const QVariant &value) -> std::optional<SelectOption> {
                // Names the product the line already holds straight from m_lines, without a
                // search. Another id, or an index past the end, gives no option.
                if (index < m_lines.size() && m_lines[index].product &&
                    m_lines[index].product->row.value(QStringLiteral("id")) == value)
                    return productOption(*m_lines[index].product);
                return std::nullopt;
            });
        if (line.product)
            product->setValue(line.product->row.value(QStringLiteral("id")));
        connect(product, &FormSelect::selected, this, [this, index, found](const std::optional<SelectOption> &option, const QString &) {
            if (!option)
                return;
            const auto candidate = found->constFind(option->value.toLongLong());
            if (candidate != found->constEnd()) {
                const LookupProduct chosen = *candidate;
                // Queued because choose() rebuilds the rows while this select is still in the
                // middle of its signal. The product is copied for the wait, and choose() checks
                // the index again when the call arrives.
                QMetaObject::invokeMethod(this, [this, index, chosen] { choose(index, chosen); }, Qt::QueuedConnection);
            }
        });
        product->setMinimumWidth(kProductLeast);
        hideOwnLabel(product);
        row->addWidget(product, kProductStretch);

        auto *unit = new FormSelect(QStringLiteral("product_unit_id"));
        unit->setLabel(t("Unit"));
        SelectOptions units;
        // The option's value is the unit's position in the product's list, which is what setUnit()
        // takes, and not the unit's own value.
        if (line.product)
            for (int u = 0; u < line.product->units.size(); ++u)
                units.append({u, unitLabel(line.product->units[u]), {}, {}});
        unit->setOptions(units);
        unit->setValue(line.product ? QVariant(line.unitIndex) : QVariant());
        unit->setEnabled(line.product.has_value());
        connect(unit, &FormSelect::selected, this, [this, index](const std::optional<SelectOption> &option, const QString &) {
            if (option)
                QMetaObject::invokeMethod(this, [this, index, u = option->value.toInt()] { setUnit(index, u); },
                                          Qt::QueuedConnection);
        });
        unit->setMinimumWidth(kUnitLeast);
        hideOwnLabel(unit);
        row->addWidget(unit, kUnitStretch);

        auto *quantity = new QuantityStepper;
        StepperRules rules;
        // Zero is allowed: the line then stays in the dialog and save() passes over it. With no
        // invoice behind the return, no upper limit is set.
        rules.min = 0;
        rules.step = stepOf(line);
        // Four decimals match the rounding scan() uses when it adds a step; whole units get none.
        rules.maxFractionDigits = line.unit() && line.unit()->unitIsFraction ? 4 : 0;
        quantity->setRules(rules);
        quantity->setValue(line.quantity);
        quantity->setDisabled(!line.product);
        // Writes to the line without a rebuild, which would replace the stepper while it is being
        // used.
        connect(quantity, &QuantityStepper::valueChanged, this, [this, index](double value) {
            if (index < m_lines.size())
                m_lines[index].quantity = value;
            refreshTotals();
        });
        quantity->setFixedWidth(kQuantityWidth);
        row->addWidget(quantity);

        auto *price = amountEdit(line.unitPrice);
        // textEdited reports the user's typing but not setText(), and it also fires for unfinished
        // text such as an emptied field. Negative results are raised to 0.
        connect(price, &QLineEdit::textEdited, this, [this, index](const QString &text) {
            if (index < m_lines.size())
                m_lines[index].unitPrice = std::max(0.0, num::fromText(text));
            refreshTotals();
        });
        row->addWidget(price);
        auto *discount = amountEdit(line.discount);
        connect(discount, &QLineEdit::textEdited, this, [this, index](const QString &text) { setDiscount(index, num::fromText(text)); });
        row->addWidget(discount);
        auto *total = new QLabel;
        total->setFixedWidth(kAmountWidth);
        m_lineTotals.append(total);
        row->addWidget(total);
        auto *remove = new QToolButton;
        remove->setIcon(KitIcons::icon(QStringLiteral("trash")));
        remove->setToolTip(t("Delete"));
        connect(remove, &QToolButton::clicked, this, [this, index] { removeLine(index); });
        remove->setFixedWidth(kRemoveWidth);
        row->addWidget(remove);
        m_rows->addWidget(host);
    }
    // Pushes the lines to the top when they don't fill the area. The next rebuild takes this item
    // out too, as one without a widget.
    m_rows->addStretch();
    m_empty->setVisible(m_lines.isEmpty());
    refreshTotals();
}

void RefundWithoutInvoiceDialog::refreshTotals()
{
    // Stops at the shorter list, since m_lines changes before rebuild() has made the labels to
    // match.
    for (int index = 0; index < m_lines.size() && index < m_lineTotals.size(); ++index)
        m_lineTotals[index]->setText(formatMoney(m_lines[index].total()));
    m_total->setText(t("Refund Total") + QStringLiteral(": ") + formatMoney(refundTotal()));
}

// Adds the line totals, each quantity × price less the discount: 2 × 15 less 5, and 1 × 10, give
// 25 + 10 = 35.
double RefundWithoutInvoiceDialog::refundTotal() const
{
    double sum = 0;
    for (const Line &line : m_lines)
        sum += line.total();
    return sum;
}

void RefundWithoutInvoiceDialog::addLine()
{
    m_lines.append(Line{});
    rebuild();
}

void RefundWithoutInvoiceDialog::removeLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines.removeAt(index);
    rebuild();
}

void RefundWithoutInvoiceDialog::choose(int index, const LookupProduct &product, int unitIndex)
{
    if (index < 0 || index >= m_lines.size())
        return;
    Line &line = m_lines[index];
    line.product = product;
    // An index outside the product's units falls back to the first one. Product and index are set
    // before the price and quantity because unit() and stepOf() read them.
    line.unitIndex = unitIndex >= 0 && unitIndex < product.units.size() ? unitIndex : 0;
    line.unitPrice = line.unit() ? line.unit()->price : 0;
    // Starts at one step, replacing the quantity the line had: 1 for a whole unit, the shop's
    // fraction step for a fractional one.
    line.quantity = stepOf(line);
    rebuild();
}

void RefundWithoutInvoiceDialog::setUnit(int index, int unitIndex)
{
    if (index < 0 || index >= m_lines.size() || !m_lines[index].product)
        return;
    Line &line = m_lines[index];
    if (unitIndex < 0 || unitIndex >= line.product->units.size())
        return;
    line.unitIndex = unitIndex;
    // The new unit brings its own price and overwrites one typed by hand. unit() can't be null
    // here, as the product and the index were both checked above.
    line.unitPrice = line.unit()->price;
    rebuild();
}

void RefundWithoutInvoiceDialog::setQuantity(int index, double quantity)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines[index].quantity = std::max(0.0, quantity);
    // Needed so that the stepper shows a quantity that was set from code; the stepper's own
    // changes go to m_lines directly and don't pass through here.
    rebuild();
}

void RefundWithoutInvoiceDialog::setDiscount(int index, double discount)
{
    if (index < 0 || index >= m_lines.size())
        return;
    // Negative input becomes 0 and the rest is rounded to cents, so 3.456 is kept as 3.46. Only
    // the totals are refreshed, which leaves the field being typed in alone.
    m_lines[index].discount = num::roundHalfUp(std::max(0.0, discount), 2);
    refreshTotals();
}

// Puts the product of a code on a line. A line with the same product and unit grows by one step;
// failing that, the first line without a product takes it, and failing that, a new line. The
// result is empty on success and otherwise a message for the user, also when the lookup throws.
QString RefundWithoutInvoiceDialog::scan(const QString &code, bool fromCamera)
{
    Q_UNUSED(fromCamera);
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return t("No results found");
    std::optional<LookupProduct> found;
    try {
        found = ProductLookups::findReturnableProductByCode(wanted);
    } catch (const std::exception &error) {
        return FailureText::forUser(error);
    }
    if (!found)
        return t("No product matches \"{code}\"", {{"code", wanted}});
    // The lookup may tell which unit the code belongs to. Its value is turned into a position in
    // the units list; without one, or without a match, the first unit is used.
    int unitIndex = 0;
    if (found->matchedUnitValue)
        for (int u = 0; u < found->units.size(); ++u)
            if (found->units[u].value == *found->matchedUnitValue)
                unitIndex = u;
    const qint64 productId = found->row.toInt(QStringLiteral("id"));
    for (int index = 0; index < m_lines.size(); ++index) {
        Line &line = m_lines[index];
        if (line.product && line.product->row.toInt(QStringLiteral("id")) == productId && line.unitIndex == unitIndex) {
            // Rounding removes the drift of binary fractions: 0.2 plus a step of 0.1 would
            // otherwise be 0.30000000000000004 instead of 0.3.
            line.quantity = num::roundHalfUp(line.quantity + stepOf(line), 4);
            rebuild();
            return {};
        }
    }
    // The loop ends at the first line without a product, so the blank line the dialog opens with
    // takes the first scan instead of staying empty above it.
    int target = -1;
    for (int index = 0; index < m_lines.size() && target < 0; ++index)
        if (!m_lines[index].product)
            target = index;
    if (target < 0) {
        m_lines.append(Line{});
        target = int(m_lines.size()) - 1;
    }
    choose(target, *found, unitIndex);
    return {};
}

void RefundWithoutInvoiceDialog::save()
{
    const QString method = m_method->value().toString();
    if (method.isEmpty()) {
        m_method->setError(t("validate.required", {{QStringLiteral("field"), m_method->title()}}));
        return;
    }
    const QVariant customer = m_customer->value();
    // The field can report no customer as null or as empty text; both are stored as a null id
    // below.
    const bool noCustomer = customer.isNull() || customer.toString().isEmpty();
    // An empty stored value stands for a deferred payment, which needs a customer to be booked on.
    if (PaymentMethodOptions::stored(method).isEmpty() && noCustomer) {
        m_method->setError(t("Select a customer to defer the payment"));
        return;
    }
    SaleReturnInput input;
    input.customerId = noCustomer ? QVariant() : customer;
    input.paymentMethod = PaymentMethodOptions::stored(method);
    input.notes = m_notes->value().toString().trimmed();
    for (const Line &line : m_lines) {
        // Unfinished lines are left out silently. Written as !(quantity > 0), the test drops NaN
        // as well as 0. If no line remains, RefundSubmit refuses the return and the dialog stays
        // open.
        if (!line.product || !(line.quantity > 0))
            continue;
        const LookupUnit *unit = line.unit();
        const SqlRow &row = line.product->row;
        SaleReturnItemInput item;
        item.productId = row.toInt(QStringLiteral("id"));
        item.productType = row.text(QStringLiteral("product_type"));
        // A unit with value 0 is sent with a null id, while its factor and name still go along.
        item.productUnitId = unit && unit->value > 0 ? QVariant(unit->value) : QVariant();
        item.unitFactor = unit ? unit->factor : 1;
        item.unitName = unit ? unit->unitName : QString();
        item.quantity = line.quantity;
        item.unitPrice = line.unitPrice;
        item.taxRateId = row.value(QStringLiteral("tax_rate_id"));
        item.taxRate = row.toDouble(QStringLiteral("tax_rate"));
        item.discount = line.discount;
        input.items.append(item);
    }
    // By the time the signal is emitted the dialog has been accepted. It still exists, because
    // closing with WA_DeleteOnClose deletes it through the event loop.
    RefundSubmit::submit(m_session, input, *this, [this](const SqlRow &created) { emit saved(created); });
}

void RefundWithoutInvoiceDialog::openGated(PageSession &session, QWidget *parent, std::function<void(const SqlRow &)> saved)
{
    // The gate answers through a callback, and the parent may be gone by then; the QPointer turns
    // null in that case and nothing opens. A null parent has the same effect. The session is
    // captured by reference and has to outlive the wait.
    QPointer<QWidget> owner(parent);
    session.store<ShiftStore>().requireActive([&session, owner, saved = std::move(saved)](bool allowed) {
        if (!allowed || !owner)
            return;
        auto *dialog = new RefundWithoutInvoiceDialog(session, owner);
        // Nobody keeps the pointer, so closing has to free the dialog. It is shown with open(),
        // which returns at once, unlike exec().
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // With the owner as context, the connection ends when the owner is destroyed, and `saved`
        // isn't called after that.
        if (saved)
            QObject::connect(dialog, &RefundWithoutInvoiceDialog::saved, owner.data(), saved);
        dialog->QDialog::open();
    });
}
