/*
 * Adds a shelf life in whole days, months or years to a packing date and returns the result as
 * text.
 */
#include "app/catalog/ExpiryDates.h"

#include "app/catalog/FifoCosting.h"
#include "app/core/Clock.h"

#include <cmath>

QString ExpiryDates::expiryFrom(const QDate &packing, const QVariant &afterValue, const QString &afterType)
{
    const double value = FifoCosting::finiteOr(afterValue, 0);
    if (!packing.isValid() || value == 0 || std::abs(value) > 100000)
        return {};
    // Truncation drops fractions: 1.9 months adds 1, and 0.5 passes the zero test yet adds
    // nothing. The limit of 100000 above keeps the cast within int.
    const int amount = int(std::trunc(value));
    QDate expiry;
    if (afterType == QLatin1String("days"))
        expiry = packing.addDays(amount);
    else if (afterType == QLatin1String("years"))
        expiry = packing.addYears(amount);
    else
        expiry = packing.addMonths(amount);
    return expiry.toString(stamp::kDateFormat);
}
