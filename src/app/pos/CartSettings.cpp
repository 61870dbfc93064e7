/*
 * Fills the cart's settings from the store and answers its rounding and costing requests. Each
 * request goes to the function held in the struct when one is set, and otherwise to a built-in
 * fallback.
 */
#include "app/pos/CartSettings.h"

#include "app/core/Numbers.h"
#include "app/shell/SettingStore.h"

#include <QDebug>

CartSettings CartSettings::fromStore(const SettingStore &settings)
{
    CartSettings result;
    result.fractionStep = settings.fractionStep();
    result.allowStock = settings.allowStock();
    // The lambda keeps a reference, so the store must outlive every copy of these settings. The
    // fraction step and stock flag above are plain copies and do not follow later changes.
    result.round = [&settings](double value) { return settings.round(value); };
    return result;
}

double CartSettings::roundMoney(double value) const
{
    return round ? round(value) : num::roundHalfUp(value, 2);
}

std::optional<CostedSale> CartSettings::cost(const QList<CostLineInput> &lines) const
{
    try {
        if (costLines)
            return costLines(lines);
        return FifoCosting::costSaleLines(lines);
    } catch (const std::exception &error) {
        // A failed costing only leaves the lines without a cost; the sale goes on.
        qWarning() << "costing cart lines failed:" << error.what();
        return std::nullopt;
    }
}
