/*
 * Turns rows of the product query into catalogue products and then sorts a flat list of them into
 * category groups. The row reader depends on the column names and aliases that readProducts in
 * CatalogStore.cpp selects, so a renamed column has to change in both places. Grouping copies the
 * products and keeps their incoming order inside a group, so the order of the query decides the
 * printed order.
 */
#include "app/printing/CatalogProduct.h"

#include "app/i18n/Translator.h"
#include "host/sql/SqlRow.h"

#include <QHash>

CatalogProduct CatalogProduct::fromRow(const SqlRow &row)
{
    CatalogProduct product;
    product.id = row.toInt(QStringLiteral("id"));
    product.name = row.text(QStringLiteral("name"));
    product.description = row.text(QStringLiteral("description"));
    product.sku = row.text(QStringLiteral("sku"));
    product.barcode = row.text(QStringLiteral("barcode"));
    product.salePrice = row.toDouble(QStringLiteral("sale_price"));
    product.image = row.optionalText(QStringLiteral("image")); // read only for a catalogue with pictures
    product.categoryId = row.value(QStringLiteral("category_id"));
    if (!product.categoryId.isValid())
        product.categoryId = QVariant();
    product.categoryName = row.text(QStringLiteral("category_name"));
    product.brandName = row.text(QStringLiteral("brand_name"));
    product.offer = offers::PriceOffer::fromRow(row.toMap());
    return product;
}

QList<CatalogGroup> groupByCategory(const QList<CatalogProduct> &products)
{
    QList<CatalogGroup> groups;
    // Holds positions in `groups` rather than pointers, because appending a group may move the
    // others in memory.
    QHash<qint64, qsizetype> indexOf;
    CatalogGroup uncategorized{t(QStringLiteral("Uncategorized")), {}};
    for (const CatalogProduct &product : products) {
        if (product.categoryId.isNull()) {
            uncategorized.products.append(product);
            continue;
        }
        const qint64 key = product.categoryId.toLongLong();
        auto found = indexOf.constFind(key);
        if (found == indexOf.constEnd()) {
            // The size before the append is the new group's position: 0 for the first category, 1
            // for the second. Category ids 7, 3, 7 therefore give two groups, the first with two
            // products.
            found = indexOf.insert(key, groups.size());
            groups.append({product.categoryName, {}});
        }
        groups[*found].products.append(product);
    }
    if (!uncategorized.products.isEmpty())
        groups.append(uncategorized);
    return groups;
}
