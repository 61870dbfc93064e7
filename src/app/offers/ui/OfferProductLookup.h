#pragma once

#include "host/sql/SqlRow.h"

#include <QString>

#include <functional>
#include <optional>

// How the offers screens find products: top-level products by name, SKU or barcode (at
// most 50, by name), and one product's summary by id for a name already chosen. Rows hold
// id, name, sku, barcode and product_type.
struct OfferProductLookup
{
    std::function<SqlRows(const QString &text)> search;
    std::function<std::optional<SqlRow>(qint64 id)> summary;

    // The catalogue's look-ups (ProductLookups::searchParentProducts, findProductSummary).
    static OfferProductLookup catalogue();
};
