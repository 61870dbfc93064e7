#pragma once

#include "app/data/StoredValue.h"

#include <QLatin1String>

// The status of a purchase (purchases.status): only a received purchase moves stock and the
// supplier's balance. The stored text never changes.
enum class PurchaseStatus
{
    Draft,
    Received,
    Cancelled,
};

constexpr QLatin1String storedText(PurchaseStatus status)
{
    switch (status) {
    case PurchaseStatus::Draft:
        return QLatin1String("draft");
    case PurchaseStatus::Received:
        return QLatin1String("received");
    case PurchaseStatus::Cancelled:
        return QLatin1String("cancelled");
    }
    return {};
}

// The status stored as `text`; nothing for any other text.
inline std::optional<PurchaseStatus> purchaseStatusOf(QStringView text)
{
    return storedValueOf(text, std::array{PurchaseStatus::Draft, PurchaseStatus::Received, PurchaseStatus::Cancelled});
}
