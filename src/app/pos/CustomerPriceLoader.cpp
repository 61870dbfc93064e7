/*
 * Looks up a customer's wholesale flag and last paid prices and passes them to the cart. The
 * lookup itself only reads the database; loadInto brackets it with beginPricingLoad and
 * finishPricingLoad, so the cart can match each result to the load that asked for it.
 */
#include "app/pos/CustomerPriceLoader.h"

#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SaleStatus.h"
#include "app/pos/Cart.h"
#include "app/pos/CartModifier.h"
#include "app/shell/SettingStore.h"

#include <QDebug>

CustomerPricing CustomerPriceLoader::load(const QVariant &customerId, bool wholesalePrices, bool lastPrices)
{
    CustomerPricing pricing;
    // A sale without a customer gets the default pricing, with no query run.
    if (customerId.isNull() || !customerId.isValid() || customerId.toString().isEmpty())
        return pricing;
    if (wholesalePrices) {
        const SqlRows contact = QueryBuilder::table("contacts").select("is_wholesale").where("id", customerId).limit(1).get();
        // A customer id without a contact row counts as not wholesale.
        pricing.wholesale = !contact.isEmpty() && contact.first().toInt("is_wholesale") == 1;
    }
    if (!lastPrices)
        return pricing;
    // The newest line of each product and unit the customer bought in a completed sale.
    QVariantList newest;
    // The highest line id stands for the newest purchase. Grouping by unit as well keeps the price
    // of a box apart from the price of a piece.
    for (const SqlRow &row : QueryBuilder::table("sale_items as si")
                                 .join("sales as s", "s.id", "=", "si.sale_id")
                                 .selectRaw("MAX(si.id) AS id")
                                 .where("s.customer_id", customerId)
                                 .where("s.status", QString(storedText(SaleStatus::Completed)))
                                 .groupBy("si.product_id", "si.product_unit_id")
                                 .get())
        newest.append(row.value("id"));
    if (newest.isEmpty())
        return pricing;
    // A second query fetches the prices, because the grouped one yields just the ids; this way
    // price and modifiers come from the same row.
    for (const SqlRow &row : QueryBuilder::table("sale_items")
                                 .select("product_id", "product_unit_id", "unit_price", "modifiers")
                                 .whereIn("id", newest)
                                 .get()) {
        const double charges = CartModifier::total(CartModifier::fromText(row.text("modifiers")));
        // The modifier charges come off the sold price: 12.50 with charges of 1.50 and 1.00 is
        // remembered as 10.00.
        const double price = num::roundHalfUp(row.toDouble("unit_price") - charges, 2);
        // A negative remainder is dropped, so the lookup finds no last price; a price of exactly 0
        // is kept.
        if (price < 0)
            continue;
        pricing.lastPrices.insert(CustomerPricing::key(row.toInt("product_id"), row.toInt("product_unit_id")), price);
    }
    return pricing;
}

void CustomerPriceLoader::loadInto(Cart &cart, const QVariant &customerId, const SettingStore &settings)
{
    // The ticket is taken before the queries and handed back on both paths, after a failure with
    // empty pricing, so every load that begins is also finished.
    const int ticket = cart.beginPricingLoad();
    CustomerPricing pricing;
    try {
        pricing = load(customerId, settings.allowWholesalePrice(), settings.allowLastCustomerPrice());
    } catch (const std::exception &error) {
        qWarning() << "loading the customer's pricing failed" << error.what();
        pricing = {};
    }
    cart.finishPricingLoad(ticket, pricing);
}
