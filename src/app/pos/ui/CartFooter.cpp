/*
 * Builds the footer's widgets once and then keeps them in step with the cart. Edits go out to the
 * TillSession, and refresh() reads the cart back into the fields, figures and payment keys. While
 * it does, m_refreshing is set, so that its own writes to the fields aren't sent back as edits.
 * The arrangement is kept apart from the widgets: placeFields(), placeFigures() and placeKeys()
 * give the same widgets new places when the width or the figures shown change. A payment key only
 * emits payRequested. The till's product lists are all it subscribes to, so a change in the cart
 * shows once refresh() is called.
 */
#include "app/pos/ui/CartFooter.h"

#include "app/i18n/Translator.h"
#include "app/rules/PaymentMethods.h"
#include "app/pos/TillHintText.h"
#include "app/pos/TillProductStore.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/SelectAllOnFocus.h"
#include "app/pos/ui/SaleHeaderFields.h"
#include "app/pos/ui/TillStyle.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/MenuIcons.h"

#include <QButtonGroup>
#include <cmath>
#include <QEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shares its object name with the ordinary figure names made by figure(), so one style rule covers
// both. It has no parent yet; the constructor puts it into m_fields.
QLabel *sectionLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("tillFigureLabel"));
    return label;
}

// An amount field that takes neither a negative value nor more than two decimals. refresh() later
// lowers the upper limit of the discount field to 100 while the discount is a percentage.
QDoubleSpinBox *moneyField()
{
    auto *field = new QDoubleSpinBox;
    field->setDecimals(2);
    field->setRange(0, 1e12);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    field->setMinimumHeight(30);
    // Sized for the amounts a shop types, not for the range's widest text.
    field->setMinimumWidth(80);
    // Without tracking, typing 125 gives one valueChanged(125) when it is committed, not 1, 12 and
    // 125 in turn, so the till never works with a half-typed amount.
    field->setKeyboardTracking(false);
    return field;
}


// A figure of the footer: money, read in the page's direction so it keeps to its column's end.
QString amount(double value)
{
    return TillStyle::inPageDirection(formatMoney(value));
}

QString methodLabel(const QString &method)
{
    return PaymentMethods::label(method);
}

} // namespace

// The widgets come first, then their places, and refresh() last, because it reads and fills nearly
// everything made here. The enabled payment methods are read only at this point, so a change in
// that setting needs a new footer.
CartFooter::CartFooter(TillSession &till, QWidget *parent) : QWidget(parent), m_till(till)
{
    setObjectName(QStringLiteral("tillFooter"));
    const SettingStore &settings = till.session().settings();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 6);
    column->setSpacing(5);
    // One filter serves both money fields; as a child of the footer it lives as long as they do.
    auto *selectAll = new SelectAllOnFocus(this);

    m_header = new SaleHeaderFields(till);
    column->addWidget(m_header);
    // A changed list can alter what the header fields offer while the cart's ids stay the same.
    // Emptying the key forces their refresh: the key refresh() builds holds four separators, so it
    // never equals an empty one.
    connect(&till.products(), &TillProductStore::listsChanged, this, [this] {
        m_headerKey.clear();
        refresh();
    });

    // Discount, paid and coupon: placed by placeFields() for the panel's width.
    m_fields = new QWidget;
    m_discountLabel = sectionLabel(t("Discount"));
    m_discountAmount = new QLabel;
    m_discountAmount->setObjectName(QStringLiteral("tillMuted"));
    m_amountKind = new QPushButton(t("Amount"));
    m_percentKind = new QPushButton(t("Percentage"));
    // A button group is exclusive by default, so checking one kind unchecks the other.
    auto *kinds = new QButtonGroup(this);
    for (QPushButton *kind : {m_amountKind, m_percentKind}) {
        kind->setCheckable(true);
        kind->setProperty("choice", true);
        kind->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 8px; font-size: 11px; }"));
        kinds->addButton(kind);
    }
    m_discount = moneyField();
    m_discount->installEventFilter(selectAll);
    m_paidLabel = sectionLabel(t("Paid"));
    m_paid = moneyField();
    m_paid->installEventFilter(selectAll);
    m_coupon = new QLineEdit;
    m_coupon->setPlaceholderText(t("Coupon Code"));
    m_coupon->setClearButtonEnabled(true);
    m_coupon->setMinimumHeight(30);
    m_applyCoupon = new QPushButton(t("Apply"));
    m_applyCoupon->setProperty("variant", "outlined");
    m_applyCoupon->setObjectName(QStringLiteral("tillApplyCoupon"));
    m_couponToggle = new QToolButton;
    m_couponToggle->setObjectName(QStringLiteral("tillCouponToggle"));
    m_couponToggle->setProperty("tool", true);
    m_couponToggle->setCheckable(true);
    m_couponToggle->setIcon(QIcon(MenuIcons::pixmap(QStringLiteral("tag"), UiTheme::colors().text, 16, devicePixelRatioF())));
    m_couponToggle->setToolTip(t("Coupon Code"));
    m_couponToggle->setAccessibleName(t("Coupon Code"));
    m_couponToggle->setMinimumSize(30, 30);
    // Keeps what the cashier asked for in m_couponOpen. Whether the row really folds is up to
    // refreshCouponRow(), which also looks at the coupon.
    connect(m_couponToggle, &QToolButton::toggled, this, [this](bool open) {
        m_couponOpen = open;
        refreshCouponRow();
        if (open)
            m_coupon->setFocus();
    });
    // The fields belong to m_fields and not to a layout, because placeFields() throws its layout
    // away each time. A widget without a parent would also open as a window of its own once made
    // visible.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_discountLabel, m_discountAmount, m_amountKind, m_percentKind, m_discount,
                                                            m_paidLabel, m_paid, m_couponToggle, m_coupon, m_applyCoupon})
        widget->setParent(m_fields);
    column->addWidget(m_fields);
    m_couponError = new QLabel;
    m_couponError->setObjectName(QStringLiteral("tillCouponError"));
    m_couponError->setWordWrap(true);
    m_couponError->hide();
    column->addWidget(m_couponError);
    m_promotions = new QVBoxLayout;
    m_promotions->setSpacing(2);
    column->addLayout(m_promotions);

    m_totals = new QWidget;
    m_totals->setObjectName(QStringLiteral("tillTotals"));
    // Braces matter here: they evaluate from left to right, so figure() has filled m_subtotal
    // before it is read as the second member. The order of these appends is also the order in
    // which placeFigures() lays the figures out.
    m_figures.append(Figure{figure(t("Subtotal"), &m_subtotal), m_subtotal});
    m_taxLabel = figure(t("Tax"), &m_tax);
    m_figures.append(Figure{m_taxLabel, m_tax});
    m_interestLabel = figure(t("Interest"), &m_interest);
    m_figures.append(Figure{m_interestLabel, m_interest});
    m_downPaymentLabel = figure(t("Down Payment"), &m_downPayment);
    m_figures.append(Figure{m_downPaymentLabel, m_downPayment});
    m_figures.append(Figure{figure(t("Remaining"), &m_remaining), m_remaining});
    // Kept out of m_figures, as it has the first place and is shown whatever the cart holds.
    m_grandTotal = {figure(t("Grand Total"), &m_total, true), m_total};
    column->addWidget(m_totals);

    m_paymentBlock = new QWidget;
    m_paymentBlock->setObjectName(QStringLiteral("tillPayment"));
    auto *payment = new QVBoxLayout(m_paymentBlock);
    payment->setContentsMargins(0, 0, 0, 0);
    payment->setSpacing(6);
    m_keys = new QGridLayout;
    m_keys->setSpacing(8);
    // m_pay finds a key by its method but sorts by the method's text, so m_keyOrder keeps the
    // order in which the settings give the methods.
    for (const QString &method : PaymentMethods::enabled(settings)) {
        auto *button = new QPushButton(methodLabel(method));
        button->setProperty("payKey", method);
        button->setObjectName(QStringLiteral("payKey_") + method);
        button->setCursor(Qt::PointingHandCursor);
        // A click doesn't move the focus to the key, so an amount still being typed stays
        // uncommitted until commitTyping() is called.
        button->setFocusPolicy(Qt::TabFocus);
        button->setProperty("keepClearOfTools", true); // the floating tools button never covers it
        m_keyOrder.append(button);
        m_pay.insert(method, button);
        connect(button, &QPushButton::clicked, this, [this, method] { emit payRequested(method); });
    }
    payment->addLayout(m_keys);
    placeKeys();
    m_deferredNote = new QLabel(t("Select a customer to defer the payment"));
    m_deferredNote->setObjectName(QStringLiteral("tillHint"));
    m_deferredNote->hide();
    payment->addWidget(m_deferredNote);
    column->addWidget(m_paymentBlock);

    // setChecked() doesn't emit clicked, so refresh() can't set off these two and they need no
    // m_refreshing test.
    connect(m_amountKind, &QPushButton::clicked, this, [this] { m_till.setDiscountType(QStringLiteral("amount")); });
    connect(m_percentKind, &QPushButton::clicked, this, [this] { m_till.setDiscountType(QStringLiteral("percent")); });
    connect(m_discount, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!m_refreshing)
            m_till.setDiscount(value);
    });
    // Without the test, the amount refresh() fills in would come back to the till as one entered
    // by the cashier.
    connect(m_paid, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!m_refreshing)
            m_till.setPaidByCashier(value);
    });
    const auto apply = [this] { m_till.applyCoupon(m_coupon->text()); };
    connect(m_applyCoupon, &QPushButton::clicked, this, apply);
    connect(m_coupon, &QLineEdit::returnPressed, this, apply);
    // Emptying the field, by its clear button or by deleting the text, takes the coupon off the
    // cart. Removing a code that was never applied does nothing, since the cart holds none.
    connect(m_coupon, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() && !m_refreshing && !m_till.cart().couponCode().toString().isEmpty())
            m_till.clearCoupon();
    });
    placeFields();
    refresh();
}

// Makes the two labels of a figure, returns the name and hands the value out through valueOut.
// Both become children of m_totals, which must exist by then, but they get no place until
// placeFigures() runs.
QLabel *CartFooter::figure(const QString &label, QLabel **valueOut, bool big)
{
    auto *name = new QLabel(label, m_totals);
    name->setObjectName(big ? QStringLiteral("tillTotalLabel") : QStringLiteral("tillFigureLabel"));
    auto *value = new QLabel(m_totals);
    value->setObjectName(big ? QStringLiteral("tillTotalValue") : QStringLiteral("tillFigureValue"));
    value->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    *valueOut = value;
    return name;
}

// Does nothing when the arrangement stays the same, which spares the new polish of every child.
// The property has to be set before that polish, because the style sheet's selectors are matched
// against it then.
void CartFooter::setSideBySide(bool sideBySide)
{
    if (sideBySide == m_sideBySide)
        return;
    m_sideBySide = sideBySide;
    setProperty("sideBySide", sideBySide);
    // The sheet's rules for the property take effect on a new polish.
    for (QWidget *widget : findChildren<QWidget *>()) {
        style()->unpolish(widget);
        style()->polish(widget);
    }
    m_header->setCompact(sideBySide);
    placeFields();
    m_placedFigures.clear();
    placeFigures();
    placeKeys();
    // The key texts depend on the arrangement too: it decides whether a shortcut goes on a second
    // line.
    refresh();
}

void CartFooter::placeFields()
{
    // A widget holds one layout at a time, so the old one must be gone before the next is made. On
    // the first call there is none, and deleting null does nothing.
    delete m_fields->layout(); // its places, not the fields
    auto *grid = new QGridLayout(m_fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(m_sideBySide ? 6 : 4);
    auto *discountRow = new QHBoxLayout;
    discountRow->setSpacing(4);
    // The narrow arrangement shows the coupon row at all times, so it has no use for the button.
    m_couponToggle->setVisible(m_sideBySide);
    if (m_sideBySide) {
        // Discount, its kinds and field, Paid and its field on one row; the coupon and
        // "Apply" under them, folded while no coupon is set.
        discountRow->addWidget(m_discountLabel);
        discountRow->addWidget(m_amountKind);
        discountRow->addWidget(m_percentKind);
        discountRow->addWidget(m_discountAmount);
        discountRow->addWidget(m_discount, 1);
        discountRow->addSpacing(8);
        discountRow->addWidget(m_paidLabel);
        discountRow->addWidget(m_paid, 1);
        discountRow->addWidget(m_couponToggle);
        grid->addLayout(discountRow, 0, 0);
        auto *couponRow = new QHBoxLayout;
        couponRow->setSpacing(6);
        couponRow->addWidget(m_coupon, 1);
        couponRow->addWidget(m_applyCoupon);
        grid->addLayout(couponRow, 1, 0);
        grid->setColumnStretch(0, 1);
        refreshCouponRow();
        return;
    }
    // Each label over its field, discount and paid side by side, the coupon under them.
    discountRow->addWidget(m_discountLabel);
    discountRow->addWidget(m_discountAmount);
    discountRow->addStretch();
    discountRow->addWidget(m_amountKind);
    discountRow->addWidget(m_percentKind);
    grid->addLayout(discountRow, 0, 0);
    grid->addWidget(m_discount, 1, 0);
    grid->addWidget(m_paidLabel, 0, 1);
    grid->addWidget(m_paid, 1, 1);
    auto *couponRow = new QHBoxLayout;
    couponRow->setSpacing(6);
    couponRow->addWidget(m_coupon, 1);
    couponRow->addWidget(m_applyCoupon);
    grid->addLayout(couponRow, 2, 0, 1, 2);
    // The discount column gets the larger share of the spare width because its label row also
    // carries the two kind buttons.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    refreshCouponRow();
}

// The row can fold only side by side, and only when it wasn't opened, the cart has no coupon and
// the field is empty. If the cashier clicks the button to fold it while a code stands in the
// field, m_couponOpen turns false but shown stays true, so the button is checked again.
void CartFooter::refreshCouponRow()
{
    const bool hasCoupon = !m_till.cart().couponCode().toString().isEmpty() || !m_coupon->text().isEmpty();
    const bool shown = !m_sideBySide || m_couponOpen || hasCoupon;
    m_coupon->setVisible(shown);
    m_applyCoupon->setVisible(shown);
    if (m_couponToggle->isChecked() != shown && m_sideBySide) {
        // A toggled signal from here would store this state as the cashier's own choice and pull
        // the focus into the coupon field.
        const QSignalBlocker quiet(m_couponToggle);
        m_couponToggle->setChecked(shown);
    }
}

// Rebuilds the grid only when its shape changes, as refresh() calls this each time. The shape is a
// text with one digit per figure and a letter for the arrangement: with tax on, no installment and
// two a row it is "11001w".
void CartFooter::placeFigures()
{
    // Only the figures shown take a place, so two a row never leaves a hole.
    QString shown;
    // isVisibleTo() asks only whether the label itself was hidden. isVisible() would be false for
    // all of them as long as the footer isn't on screen.
    for (const Figure &figure : std::as_const(m_figures))
        shown += figure.name->isVisibleTo(m_totals) ? QLatin1Char('1') : QLatin1Char('0');
    shown += m_sideBySide ? QLatin1Char('w') : QLatin1Char('n');
    if (shown == m_placedFigures)
        return;
    m_placedFigures = shown;
    delete m_totals->layout();
    // A new grid also starts without the column stretches and the gap of the former arrangement.
    auto *grid = new QGridLayout(m_totals);
    grid->setContentsMargins(12, m_sideBySide ? 4 : 6, 12, m_sideBySide ? 4 : 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    const int perRow = m_sideBySide ? 2 : 1;
    // "Grand Total" first, then what makes it up and what remains; two a row they fill the
    // rows from it on, so leading with it costs no row.
    QList<Figure> order{m_grandTotal};
    for (const Figure &figure : std::as_const(m_figures))
        if (figure.name->isVisibleTo(m_totals))
            order.append(figure);
    // With the grand total, subtotal, tax and remaining two a row, the fourth has placed = 3: row
    // 1, its name in column 3 and its value in column 4. Column 2 stays free as the gap.
    for (int placed = 0; placed < order.size(); ++placed) {
        const int row = placed / perRow;
        const int column = (placed % perRow) * 3; // name, value, a gap before the next pair
        grid->addWidget(order.at(placed).name, row, column);
        grid->addWidget(order.at(placed).value, row, column + 1);
    }
    if (perRow == 2) {
        grid->setColumnMinimumWidth(2, 10);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(4, 1);
    } else {
        grid->setColumnStretch(1, 1);
    }
}

// The valueChanged handlers run directly inside these calls, so the till has been given both
// amounts when this returns.
void CartFooter::commitTyping()
{
    // interpretText emits valueChanged only for a value that differs from the committed one.
    m_discount->interpretText();
    m_paid->interpretText();
}

// The lower limit of 1 keeps placeKeys() from dividing by zero. Side by side the number is only
// stored, and it counts again once that arrangement ends.
void CartFooter::setKeysPerRow(int perRow)
{
    m_keysPerRow = std::max(1, perRow);
    placeKeys();
}

// The index gives the cell: with three a row, the fifth key (i = 4) goes to row 1, column 1.
void CartFooter::placeKeys()
{
    // Side by side every key takes one row, its shortcut under its name.
    const int perRow = m_sideBySide ? std::max(1, int(m_keyOrder.size())) : m_keysPerRow;
    for (QPushButton *key : std::as_const(m_keyOrder))
        m_keys->removeWidget(key);
    for (int i = 0; i < m_keyOrder.size(); ++i)
        m_keys->addWidget(m_keyOrder.at(i), i / perRow, i % perRow);
}

// The hints are looked up by payment method; a method without one shows just its name.
void CartFooter::setKeyHints(const QMap<QString, QString> &hints)
{
    m_keyHints = hints;
    refresh();
}

// Each run must reach the last line. A return in between would leave m_refreshing set, and from
// then on the amounts typed would no longer reach the till.
void CartFooter::refresh()
{
    m_refreshing = true;
    const Cart &cart = m_till.cart();
    const SettingStore &settings = m_till.session().settings();
    // The header fields follow only their own values (not every scan).
    const PosHeader &pos = cart.pos();
    // Customer 12, marketer 3 and wholesale 1, with no table or delivery, give "12|||3|1". A
    // further value the header has to follow must be added here, or its change won't show.
    const QString headerKey = QStringList{pos.customerId.toString(), pos.tableId.toString(), pos.deliveryId.toString(),
                                          pos.marketerId.toString(), QString::number(cart.customerPricing().wholesale)}
                                  .join(QLatin1Char('|'));
    if (headerKey != m_headerKey) {
        m_headerKey = headerKey;
        m_header->refresh();
    }
    const bool empty = cart.isEmpty();
    const bool percent = cart.pos().discountType == QLatin1String("percent");
    // In an exclusive group the checked button ignores setChecked(false), but checking the other
    // one unchecks it. The pair therefore ends up right whichever way the kind changed.
    m_amountKind->setChecked(!percent);
    m_percentKind->setChecked(percent);
    // The limit has to change before the value. Going from a percentage to an amount of 250, the
    // old maximum of 100 would otherwise cut it to 100. In the other direction the lower limit may
    // change the value by itself, which m_refreshing keeps from the till.
    m_discount->setMaximum(percent ? 100 : 1e12);
    m_discount->setSuffix(percent ? QStringLiteral(" %") : QString());
    m_discount->setValue(cart.pos().discount.toDouble());
    // For a percentage the field holds the rate, so the money it comes to is shown beside it. For
    // an amount the field already says it.
    m_discountAmount->setText(percent && cart.discountAmount() > 0 ? amount(cart.discountAmount()) : QString());
    // A field being typed in keeps its text. One that only holds the focus still follows the
    // due: Tab from the discount commits it while "Paid" already has the focus.
    const bool paidBeingTyped = m_paid->hasFocus() && (m_till.paidRule().typed() ||
                                                       m_paid->cleanText() != m_paid->textFromValue(m_paid->value()));
    // The cart's amount takes the round trip through the field's text so that both sides are
    // rounded alike. Compared directly, 33.333 would never equal the 33.33 the field holds, and
    // each refresh would set and select it again.
    if (!paidBeingTyped && m_paid->value() != m_paid->valueFromText(m_paid->textFromValue(cart.pos().paidAmount.toDouble()))) {
        m_paid->setValue(cart.pos().paidAmount.toDouble());
        // Selected again, so that the next digit replaces the new amount instead of adding to it.
        if (m_paid->hasFocus())
            m_paid->selectAll();
    }
    for (QWidget *field : std::initializer_list<QWidget *>{m_discount, m_paid, m_coupon, m_applyCoupon, m_amountKind, m_percentKind})
        field->setEnabled(!empty);
    // A code still being typed is kept while the field has the focus. One that was typed but never
    // applied goes at the first refresh after the focus has left.
    if (cart.couponCode().toString().isEmpty() && !m_coupon->hasFocus())
        m_coupon->clear();
    // An error code other than these two gives an empty text, and the label then hides and takes
    // no room.
    const QString error = cart.couponError();
    m_couponError->setText(error == QLatin1String("unknown")          ? t("Coupon code not found.")
                           : error == QLatin1String("not_applicable") ? t("This coupon does not apply to the current cart.")
                                                                       : QString());
    m_couponError->setVisible(!m_couponError->text().isEmpty());
    m_couponToggle->setEnabled(!empty);
    refreshCouponRow();

    // takeAt() hands over the item but doesn't delete it or its label, so both are deleted here.
    while (QLayoutItem *item = m_promotions->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const offers::AppliedPromotion &promotion : cart.appliedPromotions()) {
        auto *label = new QLabel(promotion.name + QStringLiteral("  − ") + formatMoney(promotion.discount));
        label->setObjectName(QStringLiteral("tillPromotion"));
        m_promotions->addWidget(label);
    }
    // A hint whose product already has a line in the cart is left out here. A productId of 0 names
    // no product, so such a hint is kept.
    for (const offers::CartHint &hint : cart.cartHints()) {
        bool productInCart = false;
        for (const CartLine &line : cart.lines())
            productInCart = productInCart || (hint.productId != 0 && line.productId == hint.productId);
        if (productInCart)
            continue;
        auto *label = new QLabel(tillHintText(hint, [](double v) { return formatMoney(v); }));
        label->setObjectName(QStringLiteral("tillHint"));
        label->setWordWrap(true);
        m_promotions->addWidget(label);
    }

    m_total->setText(amount(cart.totalDue()));
    m_subtotal->setText(amount(cart.netSubtotal()));
    m_tax->setText(amount(cart.tax()));
    // The name and the value of a figure must be shown and hidden together. placeFigures() tests
    // the name alone, so a value left visible by itself would have no place in the grid.
    m_tax->setVisible(settings.allowTax());
    m_taxLabel->setVisible(settings.allowTax());
    m_interest->setText(amount(cart.installmentInterest()));
    m_interest->setVisible(cart.installmentInterest() > 0);
    m_interestLabel->setVisible(cart.installmentInterest() > 0);
    m_downPayment->setText(amount(cart.installmentDownPayment()));
    m_downPayment->setVisible(cart.installmentDownPayment() > 0);
    m_downPaymentLabel->setVisible(cart.installmentDownPayment() > 0);
    // Paid equal to the due leaves a rounding remainder that would read "-0.00".
    const double remaining = cart.totalDue() - cart.pos().paidAmount.toDouble();
    // Paying more than is due gives a negative figure: 95 due and 100 paid leave -5. Only a
    // difference below half a cent is turned into zero.
    m_remaining->setText(amount(std::abs(remaining) < 0.005 ? 0.0 : remaining));

    const QVariant customer = cart.pos().customerId;
    // A sale without a customer may hold either a null value or an empty text, and both count.
    const bool noCustomer = customer.isNull() || customer.toString().isEmpty();
    for (auto it = m_pay.begin(); it != m_pay.end(); ++it) {
        const bool deferred = it.key() == PaymentMethods::Deferred;
        // While the till is busy every key is off, so no second payment can be started from here.
        it.value()->setEnabled(!empty && !m_till.busy() && !(deferred && noCustomer));
        // The key of the method being paid shows only the loading text. A shortcut moves to a
        // second line only side by side with more than three keys, where each key is narrow;
        // otherwise it follows the name after a dot.
        QString text = methodLabel(it.key());
        if (m_till.payingMethod() == it.key())
            text = t("Loading");
        else if (!m_keyHints.value(it.key()).isEmpty())
            text += (m_sideBySide && m_keyOrder.size() > 3 ? QStringLiteral("\n") : QStringLiteral("  ·  ")) + m_keyHints.value(it.key());
        it.value()->setText(text);
    }
    m_deferredNote->setVisible(m_pay.contains(QString(PaymentMethods::Deferred)) && !empty && noCustomer);
    // Has to come after the setVisible() calls above, since it reads from them which figures need
    // a place.
    placeFigures();
    m_refreshing = false;
}
