/*
 * Turns a loosely typed branch argument into a choice, then into an id to filter by or none.
 */
#include "app/offers/OfferBranch.h"

#include "app/shell/BranchStore.h"

#include <cmath>

namespace offers {

OfferBranch OfferBranch::fromValue(const QVariant &value)
{
    // Text never reaches the number parse: "3" means the active branch, not branch 3.
    if (value.typeId() == QMetaType::QString)
        return value.toString() == QLatin1String("all") ? all() : active();
    if (value.isNull() || value.typeId() == QMetaType::Bool)
        return active();
    bool ok = false;
    const double number = value.toDouble(&ok);
    // 2.9 gives branch 2, while 0.5 truncates to 0 and gives the active one.
    if (ok && std::isfinite(number) && std::trunc(number) >= 1)
        return of(qint64(std::trunc(number)));
    return active();
}

std::optional<qint64> OfferBranch::resolve() const
{
    switch (m_kind) {
    case Kind::All:
        return std::nullopt;
    case Kind::Id:
        return m_id;
    case Kind::Active:
        break;
    }
    return currentBranchId();
}

} // namespace offers
