/*
 * Builds the credit limit refusal with its figures held twice: as JSON in the base error and as
 * typed members.
 */
#include "app/payments/CreditLimitError.h"

#include <QJsonObject>

// The base is initialised before the members, so the JSON copies the name before it is moved into
// m_contactName.
CreditLimitError::CreditLimitError(QString contactName, double limit, double balance, double due)
    : AppError(QLatin1String(Code), QLatin1String(Code),
               QJsonObject{{"contactName", contactName}, {"limit", limit}, {"balance", balance}, {"due", due}}),
      m_contactName(std::move(contactName)), m_limit(limit), m_balance(balance), m_due(due)
{
}
