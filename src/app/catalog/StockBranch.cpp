/*
 * Turns a branch choice held in a QVariant into an id, or into no value when no single branch is
 * meant. stockBranchId and productBranchId both test isAll first and then share idOrActive, which
 * falls back to the active branch.
 */
#include "app/catalog/StockBranch.h"

#include "app/core/Numbers.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <cmath>
#include <limits>

bool StockBranch::isAll(const QVariant &branch)
{
    return branch.typeId() == QMetaType::QString && branch.toString() == QLatin1String(ALL_BRANCHES);
}

qint64 StockBranch::idOrActive(const QVariant &branch)
{
    if (branch.isValid() && !branch.isNull()) {
        const double value = num::fromValue(branch, std::numeric_limits<double>::quiet_NaN());
        // Ids beyond 2^53 are not ids a shop has; they fall back like any nonsense.
        if (std::isfinite(value) && value > 0 && value < 9007199254740992.0) {
            // Fractions are cut off: 3.7 gives branch 3, while 0.4 gives 0 and falls back.
            const double whole = std::floor(value);
            if (whole >= 1)
                return qint64(whole);
        }
    }
    return currentBranchId();
}

std::optional<qint64> StockBranch::stockBranchId(const QVariant &branch)
{
    if (isAll(branch))
        return std::nullopt;
    return idOrActive(branch);
}

std::optional<qint64> StockBranch::productBranchId(const QVariant &branch)
{
    if (isAll(branch))
        return std::nullopt;
    PageSession *session = PageSession::current();
    // Without a session whose loaded settings allow branches, no branch is singled out.
    if (!session || !session->settings().isLoaded() || !session->settings().allowBranches())
        return std::nullopt;
    return idOrActive(branch);
}
