#pragma once

#include "app/pos/Cart.h"
#include "app/pos/HeldSales.h"
#include "app/shell/KeystrokeBuffer.h"
#include "app/pos/PaidAmountRule.h"
#include "app/pos/PaymentOutcome.h"
#include "app/pos/QuickQuantityEntry.h"
#include "app/pos/SalePayment.h"
#include "app/pos/ScanHandler.h"

#include <QObject>

#include <memory>

class PageSession;
class TillProductStore;

// One visit to the till: its cart, the code path (keystroke buffer, "+" key, scan handler),
// the payment keys, the held sales, the paid-amount rule and the last sale of this visit.
// Screens call it and repaint on `changed`; it runs no widget.
class TillSession : public QObject
{
    Q_OBJECT
public:
    explicit TillSession(PageSession &session, QObject *parent = nullptr);
    ~TillSession() override;

    PageSession &session() const { return m_session; }
    Cart &cart() { return m_cart; }
    const Cart &cart() const { return m_cart; }
    TillProductStore &products() const;
    ScanHandler &scanner() { return m_scan; }
    KeystrokeBuffer &keystrokes() { return m_keys; }
    QuickQuantityEntry &quickQuantity() { return m_quick; }
    HeldSales &heldSales() { return m_held; }
    const PaidAmountRule &paidRule() const { return m_paid; }
    bool busy() const { return m_payment.busy(); }
    QString payingMethod() const { return m_payingMethod; }
    qint64 lastSaleId() const { return m_lastSaleId; }

    // Opening the till: reset, lists and products, cart offers, scales, customer prices.
    void open();

    ScanResult scan(const QString &code);
    // A tapped tile of a product without pickers: false with the stock text when refused.
    bool addProduct(qint64 productId, QString *refusal = nullptr);
    bool addProductRow(const SaleProduct &product, const std::optional<SaleUnitOption> &unit = std::nullopt,
                       QString *refusal = nullptr);
    void setQuantity(int index, double quantity);
    void removeLine(int index);
    void removeOneByProduct(qint64 productId);
    void clearCart();
    void setCustomer(const QVariant &customerId);
    void setDiscountType(const QString &type);
    void setDiscount(double value);
    // The cashier typed in "Paid".
    void setPaidByCashier(double amount);
    void setNote(const QString &text);
    void applyCoupon(const QString &code);
    void clearCoupon();
    std::optional<HeldSale> hold(const QString &label = {});
    // The name of a customer, empty for none or one that cannot be read (a held sale's label
    // and the hold dialog's suggestion).
    static QString customerName(const QVariant &customerId);
    bool resume(const QString &heldId);

    void pay(const QString &method, std::function<void(const PaymentOutcome &)> done);

    // Call after any direct change of the cart (line dialog): follows the paid rule, repaints.
    void cartEdited();

signals:
    void changed();
    void saleCompleted(qint64 saleId);
    void busyChanged(bool busy);

private:
    void followPaid();

    PageSession &m_session;
    Cart m_cart;
    ScanHandler m_scan;
    KeystrokeBuffer m_keys;
    QuickQuantityEntry m_quick;
    HeldSales m_held;
    PaidAmountRule m_paid;
    SalePayment m_payment;
    QString m_payingMethod;
    qint64 m_lastSaleId = 0;
};
