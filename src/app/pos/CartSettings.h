#pragma once

#include "app/catalog/FifoCosting.h"

#include <functional>
#include <optional>

class SettingStore;

// What the cart reads of the settings and of the ledger. Tests build it by hand; the till
// takes it from the settings store.
struct CartSettings
{
    double fractionStep = 1;
    bool allowStock = true; // stock costing and the below-cost warnings
    std::function<double(double)> round;  // money rounding (rounding_digits); two digits when unset
    // First-in-first-out costs of lines in the active branch; nullopt when costing failed.
    std::function<std::optional<CostedSale>(const QList<CostLineInput> &)> costLines;

    static CartSettings fromStore(const SettingStore &settings);
    double roundMoney(double value) const;
    std::optional<CostedSale> cost(const QList<CostLineInput> &lines) const;
};
