#include "app/operations/CashCountResult.h"

#include <cmath>

CashCountResult CashCountResult::of(double difference)
{
    const double d = std::isfinite(difference) ? difference : 0.0;
    if (d > 0.005)
        return {QStringLiteral("surplus"), QStringLiteral("Cash Surplus"), QStringLiteral("success")};
    if (d < -0.005)
        return {QStringLiteral("shortage"), QStringLiteral("Cash Shortage"), QStringLiteral("danger")};
    return {QStringLiteral("balanced"), QStringLiteral("Balanced"), QStringLiteral("info")};
}
