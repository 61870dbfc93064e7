#pragma once

#include "app/data/StoredValue.h"

#include <QLatin1String>

// The status of a voucher (vouchers.status); a cancelled voucher's payments are given back. The
// stored text never changes.
enum class VoucherStatus
{
    Active,
    Cancelled,
};

constexpr QLatin1String storedText(VoucherStatus status)
{
    switch (status) {
    case VoucherStatus::Active:
        return QLatin1String("active");
    case VoucherStatus::Cancelled:
        return QLatin1String("cancelled");
    }
    return {};
}

// The status stored as `text`; nothing for any other text.
inline std::optional<VoucherStatus> voucherStatusOf(QStringView text)
{
    return storedValueOf(text, std::array{VoucherStatus::Active, VoucherStatus::Cancelled});
}
