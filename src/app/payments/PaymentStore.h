#pragma once

#include "app/operations/ShiftTotals.h"
#include "app/payments/DocumentPayments.h"

#include <QObject>

#include <functional>

class PageSession;

// Payments as the document lists record them: the signed-in user as cashier and the cash
// effect on the open shift, written in the same transaction as the payment itself.
// Payments recorded in another shift never change the open one.
class PaymentStore : public QObject
{
    Q_OBJECT
public:
    PaymentStore(PageSession &session, QObject *parent = nullptr);

    SqlRows list(DocumentKind kind, const QVariant &documentId) const;
    // Each returns the result; the caller stores paidAmount back into its record.
    PaymentResult create(DocumentKind kind, const SqlRow &document, double amount, const QString &paymentMethod,
                         const QString &notes);
    PaymentResult update(DocumentKind kind, const SqlRow &document, const SqlRow &payment, double amount,
                         const QString &paymentMethod, const QString &notes);
    double remove(DocumentKind kind, const SqlRow &document, const SqlRow &payment);
    static double due(const SqlRow &document);

signals:
    void changed();

private:
    // Runs `change` on the stored payment in one transaction and adds the shift delta it
    // returns to the open shift when the payment was recorded in it.
    void changeStoredPayment(const SqlRow &payment, const std::function<ShiftTotals(const SqlRow &stored)> &change);

    PageSession &m_session;
};
