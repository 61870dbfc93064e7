/*
 * Turns a credit limit error into a translated sentence, choosing the key by whose limit was
 * reached and filling in the name and money figures.
 */
#include "app/payments/CreditLimitText.h"

#include "app/i18n/Translator.h"
#include "app/payments/CreditLimitError.h"
#include "app/rules/Formatting.h"

QString creditLimitText(const CreditLimitError &error, CreditHolder holder)
{
    // One English sentence, two keys: the supplier's reads the same in English.
    const QString key = holder == CreditHolder::Supplier
                            ? QStringLiteral("Supplier credit limit exceeded for {name} (limit {limit}, balance {balance}).")
                            : QStringLiteral("Credit limit exceeded for {name} (limit {limit}, balance {balance}).");
    // The placeholder names must match those in both keys; the figures are formatted as money
    // before they go in.
    return t(key, {{"name", error.contactName()},
                   {"limit", formatMoney(error.limit())},
                   {"balance", formatMoney(error.balance())}});
}
