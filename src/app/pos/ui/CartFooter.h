#pragma once

#include <QMap>
#include <QWidget>

class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SaleHeaderFields;
class TillSession;

// The cart's footer: customer, discount (amount or percentage), paid amount, coupon,
// promotions and cart-wide hints, the totals and the payment keys.
class CartFooter : public QWidget
{
    Q_OBJECT
public:
    explicit CartFooter(TillSession &till, QWidget *parent = nullptr);

    // Repaints every figure from the cart.
    void refresh();
    // Hands what the cashier is typing in Discount or Paid to the till. The money fields
    // pass a typed value on only when it is committed (Enter, leaving the field), and a pay
    // key or shortcut does neither, so checkout calls this first.
    void commitTyping();
    QPushButton *payButton(const QString &method) const { return m_pay.value(method); }
    // The payment keys with the deferred-payment note under them.
    QWidget *paymentBlock() const { return m_paymentBlock; }
    QDoubleSpinBox *paidField() const { return m_paid; }
    QDoubleSpinBox *discountField() const { return m_discount; }
    QLineEdit *couponField() const { return m_coupon; }
    // Side by side, the coupon row opens from this button (a coupon set keeps it open).
    QToolButton *couponToggle() const { return m_couponToggle; }
    SaleHeaderFields *headerFields() const { return m_header; }
    // The shortcut text under each payment key.
    void setKeyHints(const QMap<QString, QString> &hints);
    // Three keys a row, two in a narrow column.
    void setKeysPerRow(int perRow);
    // Side by side (a wide cart panel, where the cart list needs the height): the header
    // fields without their title lines, discount and paid on one row with the coupon row
    // folded under a button, the figures two a row and every key in one row. Otherwise
    // every field under its label, one figure a row.
    void setSideBySide(bool sideBySide);
    bool sideBySide() const { return m_sideBySide; }

signals:
    void payRequested(const QString &method);

private:
    struct Figure
    {
        QLabel *name;
        QLabel *value;
    };
    QLabel *figure(const QString &label, QLabel **valueOut, bool big = false);
    void placeFields();
    void placeFigures();
    void placeKeys();
    void refreshCouponRow();

    TillSession &m_till;
    SaleHeaderFields *m_header = nullptr;
    QString m_headerKey;
    QPushButton *m_amountKind = nullptr;
    QPushButton *m_percentKind = nullptr;
    QDoubleSpinBox *m_discount = nullptr;
    QLabel *m_discountAmount = nullptr;
    QLabel *m_discountLabel = nullptr;
    QLabel *m_paidLabel = nullptr;
    QWidget *m_fields = nullptr;
    QWidget *m_totals = nullptr;
    QList<Figure> m_figures;
    Figure m_grandTotal{};
    QString m_placedFigures;
    bool m_sideBySide = false;
    int m_keysPerRow = 3;
    QDoubleSpinBox *m_paid = nullptr;
    QLineEdit *m_coupon = nullptr;
    QPushButton *m_applyCoupon = nullptr;
    QToolButton *m_couponToggle = nullptr;
    bool m_couponOpen = false;
    QLabel *m_couponError = nullptr;
    QVBoxLayout *m_promotions = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_subtotal = nullptr;
    QLabel *m_tax = nullptr;
    QLabel *m_taxLabel = nullptr;
    QLabel *m_interest = nullptr;
    QLabel *m_interestLabel = nullptr;
    QLabel *m_downPayment = nullptr;
    QLabel *m_downPaymentLabel = nullptr;
    QLabel *m_remaining = nullptr;
    QLabel *m_deferredNote = nullptr;
    QWidget *m_paymentBlock = nullptr;
    QMap<QString, QPushButton *> m_pay;
    QList<QPushButton *> m_keyOrder;
    QGridLayout *m_keys = nullptr;
    QMap<QString, QString> m_keyHints;
    bool m_refreshing = false;
};
