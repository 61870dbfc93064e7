/*
 * Copies one contract row and its item rows into the plain record that receipts print. Items keep
 * the order of the given list, with no sorting or check against the total, so the caller must pass
 * them in the order they should be numbered.
 */
#include "app/printing/InstallmentContract.h"

#include "host/sql/SqlRow.h"

InstallmentContract InstallmentContract::fromRows(const SqlRow &contract, const QList<SqlRow> &items)
{
    InstallmentContract result;
    result.planName = contract.text(QStringLiteral("plan_name"));
    result.downPayment = contract.toDouble(QStringLiteral("down_payment"));
    result.downPaymentPercent = contract.toDouble(QStringLiteral("down_payment_percent"));
    result.interestAmount = contract.toDouble(QStringLiteral("interest_amount"));
    result.interestPercent = contract.toDouble(QStringLiteral("interest_percent"));
    result.total = contract.toDouble(QStringLiteral("total"));
    result.notes = contract.text(QStringLiteral("notes"));
    for (const SqlRow &item : items)
        result.items.append({item.text(QStringLiteral("label")), item.text(QStringLiteral("due_date")),
                             item.toDouble(QStringLiteral("amount"))});
    return result;
}
