#pragma once

#include <QString>

class CreditLimitError;

// Whose limit was reached: Arabic names a customer and a supplier apart.
enum class CreditHolder { Customer, Supplier };

// The detail the screens show for a refused sale or purchase, in the current language, with
// the limit and the balance as money.
QString creditLimitText(const CreditLimitError &error, CreditHolder holder = CreditHolder::Customer);
