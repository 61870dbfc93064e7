#pragma once

#include <QString>

class CreditLimitError;

// The detail the screens show for a refused sale or purchase, in the current language, with
// the limit and the balance as money.
QString creditLimitText(const CreditLimitError &error);
