#pragma once

#include <QVariant>

#include <optional>

// How the branch argument of the stock and availability pieces is read. "all" means no
// branch filter; null means the active branch; anything else is its whole part when it is a
// finite number above 0, and the active branch otherwise (0, -2, "abc").
class StockBranch
{
public:
    static constexpr const char *ALL_BRANCHES = "all";

    static bool isAll(const QVariant &branch);
    // The id of a given branch value, or the active branch when the value is no usable id.
    static qint64 idOrActive(const QVariant &branch);

    // Stock sums: per branch whatever `allow_branches` says; none only for "all".
    static std::optional<qint64> stockBranchId(const QVariant &branch);
    // Availability: none for "all", and while `allow_branches` is off or the settings are
    // not loaded; otherwise as stockBranchId.
    static std::optional<qint64> productBranchId(const QVariant &branch);
};
