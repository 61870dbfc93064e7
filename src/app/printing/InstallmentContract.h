#pragma once

#include <QList>
#include <QString>

class SqlRow;

// A line's installment contract as a receipt prints it: the plan, the down payment, the
// interest, the total and the installments in their order.
struct InstallmentContract
{
    struct Installment
    {
        QString label;
        QString dueDate;
        double amount = 0;
    };

    QString planName;
    double downPayment = 0;
    double downPaymentPercent = 0;
    double interestAmount = 0;
    double interestPercent = 0;
    double total = 0;
    QString notes;
    QList<Installment> items;

    // From an `installment_contracts` row and its `installment_contract_items` rows.
    static InstallmentContract fromRows(const SqlRow &contract, const QList<SqlRow> &items);
};
