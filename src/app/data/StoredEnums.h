#pragma once

#include <QLatin1String>
#include <QString>
#include <QVariant>

// Fixed text values written to status, type and method columns.

namespace SaleStatus {
inline constexpr QLatin1String Completed{"completed"};
inline constexpr QLatin1String Cancelled{"cancelled"};
} // namespace SaleStatus

namespace PaymentMethod {
inline constexpr QLatin1String Cash{"cash"};
inline constexpr QLatin1String Card{"card"};
inline constexpr QLatin1String Transfer{"transfer"};
} // namespace PaymentMethod

// A selection and filter value meaning "no payment method" (sold on account); never stored.
inline constexpr QLatin1String PAYMENT_DEFERRED{"deferred"};

// A stored payment method as shown and filtered: null reads as "deferred".
inline QString paymentMethodOrDeferred(const QVariant &stored)
{
    return stored.isNull() || stored.toString().isEmpty() ? QString(PAYMENT_DEFERRED) : stored.toString();
}

// A selected payment method as stored: "deferred" is stored as null.
inline QVariant storedPaymentMethod(const QString &selected)
{
    return selected.isEmpty() || selected == PAYMENT_DEFERRED ? QVariant() : QVariant(selected);
}

namespace ContactType {
inline constexpr QLatin1String Customer{"customer"};
inline constexpr QLatin1String Supplier{"supplier"};
inline constexpr QLatin1String Delivery{"delivery"};
inline constexpr QLatin1String Marketer{"marketer"};
inline constexpr QLatin1String Partner{"partner"};
} // namespace ContactType

namespace VoucherType {
inline constexpr QLatin1String Receipt{"receipt"};
inline constexpr QLatin1String Payment{"payment"};
} // namespace VoucherType

namespace VoucherStatus {
inline constexpr QLatin1String Active{"active"};
inline constexpr QLatin1String Cancelled{"cancelled"};
} // namespace VoucherStatus

namespace StockSourceType {
inline constexpr QLatin1String Sale{"sale"};
inline constexpr QLatin1String SaleReturn{"sale_return"};
inline constexpr QLatin1String Purchase{"purchase"};
inline constexpr QLatin1String PurchaseReturn{"purchase_return"};
inline constexpr QLatin1String Opening{"opening"};
} // namespace StockSourceType

namespace StockMovementType {
inline constexpr QLatin1String In{"in"};
inline constexpr QLatin1String Out{"out"};
} // namespace StockMovementType
