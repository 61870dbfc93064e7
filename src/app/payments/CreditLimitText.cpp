#include "app/payments/CreditLimitText.h"

#include "app/i18n/Translator.h"
#include "app/payments/CreditLimitError.h"
#include "app/shell/Formatting.h"

QString creditLimitText(const CreditLimitError &error)
{
    return t(QStringLiteral("Credit limit exceeded for {name} (limit {limit}, balance {balance})."),
             {{"name", error.contactName()},
              {"limit", formatMoney(error.limit())},
              {"balance", formatMoney(error.balance())}});
}
