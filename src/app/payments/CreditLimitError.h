#pragma once

#include "app/core/AppError.h"

// A deferred sale or a received purchase would push its contact past the credit limit.
// Message and code are both CREDIT_LIMIT_EXCEEDED; the screens build the shown text from
// the fields (creditLimitText).
class CreditLimitError : public AppError
{
public:
    static constexpr const char *Code = "CREDIT_LIMIT_EXCEEDED";

    CreditLimitError(QString contactName, double limit, double balance, double due);

    const QString &contactName() const { return m_contactName; }
    double limit() const { return m_limit; }
    // The contact's stored balance (empty read as 0).
    double balance() const { return m_balance; }
    // The tested new balance minus the stored balance.
    double due() const { return m_due; }

private:
    QString m_contactName;
    double m_limit;
    double m_balance;
    double m_due;
};
