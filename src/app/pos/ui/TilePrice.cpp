/*
 * Works out what a tile shows as its price: the wholesale price if the customer qualifies, else an
 * offer with the list price struck through, else the list price, as one amount or, for a product
 * with variants, as a range.
 */
#include "app/pos/ui/TilePrice.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/pos/TillProduct.h"
#include "app/rules/Formatting.h"

#include <cmath>

namespace {

QString range(double low, double high)
{
    // Amounts closer than 0.005 count as one: 10 and 10.002 show a single price, while 10 and 12
    // show both, with the money format on the upper one only.
    if (std::abs(low - high) < 0.005)
        return formatMoney(low);
    return num::shortest(low) + QStringLiteral(" - ") + formatMoney(high);
}

} // namespace

TilePrice TilePrice::of(const TillProduct &p, bool wholesaleCustomer)
{
    TilePrice price;
    if (wholesaleCustomer)
        price.wholesale = p.isVariation() ? p.variantWholesaleCount > 0 : num::fromValue(p.wholesalePrice) > 0;
    if (p.isVariation() && p.variantCount == 0) {
        price.text = t("No variants");
        return price;
    }
    const bool offerShown = p.offer && !price.wholesale && (p.offerPrice || p.offerMinPrice);
    if (p.isVariation()) {
        if (offerShown) {
            price.text = range(*p.offerMinPrice, p.offerMaxPrice.value_or(*p.offerMinPrice));
            price.struck = range(p.variantMinPrice, p.variantMaxPrice);
        } else if (price.wholesale) {
            price.text = range(p.variantMinWholesalePrice, p.variantMaxWholesalePrice);
        } else {
            price.text = range(p.variantMinPrice, p.variantMaxPrice);
        }
        return price;
    }
    if (offerShown) {
        price.text = formatMoney(*p.offerPrice);
        price.struck = formatMoney(p.salePrice);
    } else {
        price.text = formatMoney(price.wholesale ? num::fromValue(p.wholesalePrice) : p.salePrice);
    }
    return price;
}
