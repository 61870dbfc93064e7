/*
 * Takes a payment key from the till through to a stored sale and reports the outcome through a
 * callback. pay turns away what cannot start, waits for an open shift and then calls checkout,
 * which puts the method into the cart before SaleCheckout reads it. The busy flag spans the whole
 * wait, and the session and cart are held by reference, so both must outlive this object.
 */
#include "app/pos/SalePayment.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/CreditLimitError.h"
#include "app/payments/CreditLimitText.h"
#include "app/pos/AfterSaleSequence.h"
#include "app/pos/SaleCheckout.h"
#include "app/pos/SaleRecords.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/rules/PaymentMethods.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

SalePayment::SalePayment(PageSession &session, Cart &cart)
    : m_session(session)
    , m_cart(cart)
{
}

bool SalePayment::methodAllowed(const QString &method) const
{
    return PaymentMethods::isEnabled(m_session.settings(), method);
}

void SalePayment::pay(const QString &method, std::function<void(const PaymentOutcome &)> done)
{
    if (!methodAllowed(method) || m_cart.isEmpty() || m_busy) {
        done({});
        return;
    }
    // A deferred sale needs an account to be charged to, so this is settled before the shift
    // prompt can appear. An empty string counts as no customer, like null.
    const QVariant customer = m_cart.pos().customerId;
    if (method == PaymentMethods::Deferred && (customer.isNull() || customer.toString().isEmpty())) {
        done({PaymentOutcome::Kind::Refused, t("Select a customer to defer the payment"), std::nullopt});
        return;
    }
    // Set before the shift gate, whose answer may come later; a second key pressed meanwhile is
    // turned away above.
    m_busy = true;
    m_session.store<ShiftStore>().requireActive([this, method, done](bool open) {
        if (!open) {
            m_busy = false;
            done({});
            return;
        }
        const PaymentOutcome outcome = checkout(method);
        // Cleared before `done` runs, so the callback can start another payment.
        m_busy = false;
        done(outcome);
    });
}

PaymentOutcome SalePayment::checkout(const QString &method)
{
    // A failed checkout leaves the cart as the cashier had it: a deferred attempt must not
    // leave paid at 0 for the next key, which would put the whole total on the account.
    const QVariant paidBefore = m_cart.pos().paidAmount;
    const QVariant methodBefore = m_cart.pos().paymentMethod;
    const auto restore = [&] {
        m_cart.pos().paidAmount = paidBefore;
        m_cart.pos().paymentMethod = methodBefore;
    };
    if (method == PaymentMethods::Deferred) {
        m_cart.pos().paymentMethod = QVariant();
        m_cart.pos().paidAmount = 0;
    } else {
        // The paid amount stays as entered; only a deferred payment overwrites it.
        m_cart.pos().paymentMethod = method;
    }
    try {
        const CompletedSale sale = SaleCheckout::complete(m_cart, CheckoutContext::fromSession(m_session));
        if (sale.sale.size() > 0)
            m_session.store<SaleRecords>().prependSale(sale.sale);
        AfterSaleSequence::run(sale.id);
        const QString text = t("Sale {invoice} for {total} completed",
                               {{"invoice", numbering::formatInvoiceNumber(sale.invoiceNumber)},
                                {"total", formatMoney(sale.grandTotal)}});
        return {PaymentOutcome::Kind::Completed, text, sale};
    } catch (const CreditLimitError &error) {
        // This handler stands ahead of the general one so that a refused limit gets its own
        // wording.
        restore();
        return {PaymentOutcome::Kind::Failed, creditLimitText(error), std::nullopt};
    } catch (const std::exception &error) {
        restore();
        return {PaymentOutcome::Kind::Failed, FailureText::forUser(error), std::nullopt};
    }
}
