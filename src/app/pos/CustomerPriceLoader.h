#pragma once

#include "app/pos/CustomerPricing.h"

#include <QVariant>

class Cart;
class SettingStore;

// Reads a customer's pricing: the wholesale flag (with wholesale prices on) and the last
// price of each product and unit from their latest completed sale (with last prices on).
class CustomerPriceLoader
{
public:
    // Throws on a database failure.
    static CustomerPricing load(const QVariant &customerId, bool wholesalePrices, bool lastPrices);
    // Loads for the cart's customer and reprices the cart, unless a newer load started
    // meanwhile. A failure counts as a customer without prices.
    static void loadInto(Cart &cart, const QVariant &customerId, const SettingStore &settings);
};
