/*
 * Carries each cashier action to the visit's one cart and keeps the paid amount and the screens in
 * step with it. Most edits change the cart first and then go through cartEdited(), which lets the
 * paid rule see the new amount due before `changed` is emitted. open() starts a visit from an
 * empty cart, while pay() hands over to the payment object and finishes in its callback. Products
 * live in a store fetched from the page session, so that session must outlive this object.
 */
#include "app/pos/TillSession.h"

#include "app/contacts/ContactSearch.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/pos/CustomerPriceLoader.h"
#include "app/pos/DigitalScale.h"
#include "app/pos/SaleLookup.h"
#include "app/pos/TillAfterSaleSteps.h"
#include "app/pos/TillProductStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <QDebug>

// The scan handler and the payment are handed m_cart, so it must stay declared before them in the
// class: members are built in declaration order.
TillSession::TillSession(PageSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_cart(CartSettings::fromStore(session.settings()))
    , m_scan(m_cart)
    , m_held(session.localStorage())
    , m_payment(session, m_cart)
{
}

TillSession::~TillSession()
{
    products().stopLoading();
}

TillProductStore &TillSession::products() const
{
    return m_session.store<TillProductStore>();
}

void TillSession::open()
{
    TillAfterSaleSteps::installFor(m_session);
    // The settings are read again at each opening, as they may have changed since construction.
    m_cart.setSettings(CartSettings::fromStore(m_session.settings()));
    m_cart.resetCart();
    m_paid.cartEmptied();
    TillProductStore &store = products();
    store.clearFilter();
    store.loadLists();
    store.openProducts();
    // A failure here is only logged, so the till still opens, and the steps below still run.
    try {
        m_cart.loadCartOffers();
    } catch (const std::exception &error) {
        qWarning().noquote() << "cart offers failed" << error.what();
    }
    try {
        // With scales switched off, an empty list replaces whatever an earlier opening set. If the
        // load throws, setScales() is not reached and the scanner keeps its previous list.
        m_scan.setScales(m_session.settings().allowDigitalScale() ? DigitalScale::loadForActiveBranch() : QList<DigitalScale>{});
    } catch (const std::exception &error) {
        qWarning().noquote() << "digital scales failed" << error.what();
    }
    if (!m_session.settings().allowMarketers())
        m_cart.pos().marketerId = QVariant();
    CustomerPriceLoader::loadInto(m_cart, m_cart.pos().customerId, m_session.settings());
    followPaid();
    emit changed();
}

ScanResult TillSession::scan(const QString &code)
{
    // A refused code skips cartEdited(), so no `changed` is sent and the caller must show the
    // refusal from the result.
    const ScanResult result = m_scan.handleScannedCode(code);
    if (result.ok)
        cartEdited();
    return result;
}

bool TillSession::addProduct(qint64 productId, QString *refusal)
{
    const std::optional<SaleProduct> product = SaleLookup::findById(productId);
    if (!product) {
        if (refusal)
            *refusal = t("Not Found");
        return false;
    }
    return addProductRow(*product, std::nullopt, refusal);
}

bool TillSession::addProductRow(const SaleProduct &product, const std::optional<SaleUnitOption> &unit, QString *refusal)
{
    // The refusal quotes the stock figure of the row passed in: a stockQuantity of 3 fills {n}
    // with 3. `refusal` may be null.
    if (!m_cart.addToCart(product, unit)) {
        if (refusal)
            *refusal = t("Only {n} in stock", {{"n", num::shortest(product.stockQuantity)}});
        return false;
    }
    cartEdited();
    return true;
}

void TillSession::setQuantity(int index, double quantity)
{
    m_cart.updateCartQuantity(index, quantity);
    cartEdited();
}

void TillSession::removeLine(int index)
{
    m_cart.removeCartItem(index);
    cartEdited();
}

void TillSession::removeOneByProduct(qint64 productId)
{
    m_cart.removeOneByProduct(productId);
    cartEdited();
}

void TillSession::clearCart()
{
    m_cart.resetCart();
    cartEdited();
}

void TillSession::setCustomer(const QVariant &customerId)
{
    m_cart.pos().customerId = customerId;
    // Prices are loaded before cartEdited(), so the paid rule follows the amount due at this
    // customer's prices.
    CustomerPriceLoader::loadInto(m_cart, customerId, m_session.settings());
    cartEdited();
}

void TillSession::setDiscountType(const QString &type)
{
    // Picking the current type again keeps the discount. A real change zeroes it, so a 10 entered
    // under the old type is not applied under the new one.
    if (m_cart.pos().discountType == type)
        return;
    m_cart.pos().discountType = type;
    m_cart.pos().discount = 0;
    m_cart.recomputeCartOffers();
    cartEdited();
}

void TillSession::setDiscount(double value)
{
    m_cart.pos().discount = value;
    m_cart.recomputeCartOffers();
    cartEdited();
}

void TillSession::setPaidByCashier(double amount)
{
    // Sends `changed` directly instead of calling cartEdited(), so followPaid() does not run over
    // the amount just typed.
    m_paid.cashierTyped();
    m_cart.pos().paidAmount = amount;
    emit changed();
}

void TillSession::setNote(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank text is stored as a null value, not as an empty string.
    m_cart.pos().notes = trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
    emit changed();
}

void TillSession::applyCoupon(const QString &code)
{
    m_cart.applyCoupon(code);
    cartEdited();
}

void TillSession::clearCoupon()
{
    m_cart.clearCoupon();
    cartEdited();
}

std::optional<HeldSale> TillSession::hold(const QString &label)
{
    // Whether the paid amount was typed is passed along with the held sale. The follow-up runs
    // even when nothing was held.
    std::optional<HeldSale> held = m_held.holdCurrentSale(m_cart, label, m_paid.typed());
    if (held)
        m_paid.saleHeld();
    cartEdited();
    return held;
}

QString TillSession::customerName(const QVariant &customerId)
{
    if (customerId.isNull() || customerId.toString().isEmpty())
        return {};
    try {
        if (const std::optional<SqlRow> found = ContactSearch::findCustomerWithPricing(customerId))
            return found->text("name");
    } catch (const std::exception &error) {
        qWarning() << "customer name not read:" << error.what();
    }
    return {};
}

bool TillSession::resume(const QString &heldId)
{
    HeldSale held;
    // An unsuccessful resume returns before the paid rule or the prices are touched.
    if (!m_held.resumeHeldSale(m_cart, heldId, &held))
        return false;
    const CartSettings &settings = m_cart.settings();
    // Must run before the customer prices are loaded, which could change the amount due that is
    // compared here. Both figures are rounded by the same settings, so a stray fraction does not
    // count as a difference.
    m_paid.saleResumed(held.paidWasTyped(settings.roundMoney(held.total), settings.roundMoney(m_cart.dueNow())));
    CustomerPriceLoader::loadInto(m_cart, m_cart.pos().customerId, m_session.settings());
    cartEdited();
    return true;
}

void TillSession::pay(const QString &method, std::function<void(const PaymentOutcome &)> done)
{
    // A second call during a payment is dropped silently: its `done` is never called.
    if (m_payment.busy())
        return;
    // Set before the signal, so a slot on busyChanged can already read payingMethod().
    m_payingMethod = method;
    emit busyChanged(true);
    m_payment.pay(method, [this, done](const PaymentOutcome &outcome) {
        m_payingMethod.clear();
        // Any other outcome leaves the last sale id and the paid rule as they were.
        if (outcome.kind == PaymentOutcome::Kind::Completed && outcome.sale) {
            m_lastSaleId = outcome.sale->id;
            m_paid.cartEmptied();
            // The sale is already complete, so a failed reload is logged and must not keep
            // saleCompleted or `done` from being reached.
            try {
                products().refreshAfterSale(m_lastSaleId);
                products().loadLists(); // the sale's table is busy now
            } catch (const std::exception &error) {
                qWarning().noquote() << "reloading products failed" << error.what();
            }
            followPaid();
            emit saleCompleted(m_lastSaleId);
        }
        // Listeners hear that the till is free and repaint before the caller's `done` runs.
        emit busyChanged(false);
        emit changed();
        done(outcome);
    });
}

void TillSession::cartEdited()
{
    // An emptied cart resets the paid rule first, so the next sale does not inherit a typed
    // amount.
    if (m_cart.isEmpty())
        m_paid.cartEmptied();
    followPaid();
    emit changed();
}

void TillSession::followPaid()
{
    // When the rule returns no value, the paid amount in the cart stays as it is.
    if (const std::optional<double> paid = m_paid.follow(m_cart.settings().roundMoney(m_cart.dueNow())))
        m_cart.pos().paidAmount = *paid;
}
