#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The expiry date of a batch: its packing date plus the product's shelf life.
class ExpiryDates
{
public:
    // "yyyy-MM-dd", or empty when there is no packing date or no shelf life (0 or empty).
    // `type` is "days", "months" or "years"; anything else counts as months.
    static QString expiryFrom(const QDate &packing, const QVariant &afterValue, const QString &afterType);
};
