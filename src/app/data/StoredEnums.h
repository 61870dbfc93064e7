#pragma once

#include "app/data/DocumentKind.h"

#include <QLatin1String>

// Fixed text values written to type and method columns (statuses and document kinds have
// their own enums).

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

namespace StockSourceType {
inline constexpr QLatin1String Sale = storedText(DocumentKind::Sale);
inline constexpr QLatin1String SaleReturn = storedText(DocumentKind::SaleReturn);
inline constexpr QLatin1String Purchase = storedText(DocumentKind::Purchase);
inline constexpr QLatin1String PurchaseReturn = storedText(DocumentKind::PurchaseReturn);
inline constexpr QLatin1String Opening{"opening"};
} // namespace StockSourceType

namespace StockMovementType {
inline constexpr QLatin1String In{"in"};
inline constexpr QLatin1String Out{"out"};
} // namespace StockMovementType
