#pragma once

#include "app/pos/Cart.h"
#include "app/pos/PaymentOutcome.h"

#include <functional>

class PageSession;

// The till's payment keys: cash, card, transfer and deferred. Each passes the shift gate,
// sets the method, runs checkout and starts the after-sale steps; one checkout at a time.
class SalePayment
{
public:
    SalePayment(PageSession &session, Cart &cart);

    bool busy() const { return m_busy; }
    // `method`: "cash", "card", "transfer" or "deferred". `done` is called once, possibly
    // later (when the shift prompt is answered).
    void pay(const QString &method, std::function<void(const PaymentOutcome &)> done);

private:
    bool methodAllowed(const QString &method) const;
    PaymentOutcome checkout(const QString &method);

    PageSession &m_session;
    Cart &m_cart;
    bool m_busy = false;
};
