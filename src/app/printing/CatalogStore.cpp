/*
 * Reads the catalogue's products from the database and holds the filters and the result for the
 * page. The page sets the public filter fields, which do nothing until fetch turns them into a
 * ProductQuery; readProducts builds one SQL query from it and CatalogProduct::fromRow converts the
 * rows. The settings preview shares that query through a static method that leaves a store's state
 * alone, and the built-in samples need no database. Changes to a store's lists are announced by
 * `changed` after the fields are set.
 */
#include "app/printing/CatalogStore.h"

#include "app/catalog/StockQuantities.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/offers/OfferSql.h"
#include "app/shell/StoreRights.h"

namespace {

// The input of readProducts. An empty search or id list sets no condition, and a limit of 0 reads
// without a limit. Callers fill it by position, so reordering the fields silently changes what
// they ask for.
struct ProductQuery
{
    QString search;
    QList<qint64> categoryIds;
    QList<qint64> brandIds;
    bool withImages = false;
    bool imagesOnly = false;
    qint64 limit = 0;
};

QVariantList toVariants(const QList<qint64> &ids)
{
    QVariantList values;
    for (qint64 id : ids)
        values.append(id);
    return values;
}

// Builds and runs the one product query behind both the page and the settings preview. A product
// with a sale price of 0 and variants at 12 and 9 comes back at 9; with no variants it comes back
// at 0.
QList<CatalogProduct> readProducts(const ProductQuery &request)
{
    // A product without a price of its own stands at its cheapest variant.
    const QString price = QStringLiteral(
        "CASE WHEN COALESCE(p.sale_price, 0) > 0 THEN p.sale_price "
        "ELSE COALESCE((SELECT MIN(v.sale_price) FROM products v WHERE v.parent_id = p.id), 0) END AS sale_price");
    QStringList columns{QStringLiteral("p.id"), QStringLiteral("p.name"), QStringLiteral("p.description"),
                        QStringLiteral("p.sku"), QStringLiteral("p.barcode"), price, QStringLiteral("p.category_id"),
                        QStringLiteral("c.name AS category_name"), QStringLiteral("b.name AS brand_name")};
    if (request.withImages)
        columns.append(QStringLiteral("p.image"));
    columns.append(offers::OFFER_COLUMNS);

    QueryBuilder query = QueryBuilder::table(QStringLiteral("products as p"));
    // Left joins keep products that have no category, brand or running offer; an inner join would
    // drop them from the catalogue.
    query.leftJoin(QStringLiteral("categories as c"), QStringLiteral("c.id"), QStringLiteral("="), QStringLiteral("p.category_id"))
        .leftJoin(QStringLiteral("brands as b"), QStringLiteral("b.id"), QStringLiteral("="), QStringLiteral("p.brand_id"))
        .leftJoinSub(offers::activeProductOffersSql(), QStringLiteral("ofr.product_id"), QStringLiteral("="), QStringLiteral("p.id"))
        .select(columns);
    StockQuantities::joinBranchProducts(query);
    // Variants carry a parent_id, so they are not listed themselves and count only through the
    // lowest price above.
    query.where(QStringLiteral("p.is_active"), 1).where(QStringLiteral("p.parent_id"), QStringLiteral("="), QVariant());
    const QString search = request.search.trimmed();
    if (!search.isEmpty()) {
        // The three alternatives sit in a group of their own. Without it the OR terms would stand
        // beside the active and top-level conditions, and a matching SKU could bring in an
        // inactive product.
        query.group([&search](QueryBuilder &q) {
            q.like(QStringLiteral("p.name"), search).orLike(QStringLiteral("p.sku"), search).orLike(QStringLiteral("p.barcode"), search);
        });
    }
    if (!request.categoryIds.isEmpty())
        query.whereIn(QStringLiteral("p.category_id"), toVariants(request.categoryIds));
    if (!request.brandIds.isEmpty())
        query.whereIn(QStringLiteral("p.brand_id"), toVariants(request.brandIds));
    if (request.imagesOnly)
        query.where(QStringLiteral("p.image"), QStringLiteral("!="), QStringLiteral(""));
    // Ordering by category name first makes the groups of groupByCategory come out by name. The id
    // settles equal names, so a limited read cuts the list at the same place each time.
    query.orderByAsc(QStringLiteral("c.name")).orderByAsc(QStringLiteral("p.name")).orderByAsc(QStringLiteral("p.id"));
    if (request.limit > 0)
        query.limit(request.limit);

    QList<CatalogProduct> products;
    for (const SqlRow &row : query.get())
        products.append(CatalogProduct::fromRow(row));
    return products;
}

// Serves both filter lists, so a table passed here needs the columns id, name and is_active.
QList<CatalogStore::Option> readOptions(const QString &table)
{
    QList<CatalogStore::Option> options;
    const SqlRows rows = QueryBuilder::table(table)
                             .select(QStringLiteral("id"), QStringLiteral("name"))
                             .where(QStringLiteral("is_active"), 1)
                             .orderByAsc(QStringLiteral("name"))
                             .get();
    for (const SqlRow &row : rows)
        options.append({row.toInt(QStringLiteral("id")), row.text(QStringLiteral("name"))});
    return options;
}

} // namespace

CatalogStore::CatalogStore(QObject *parent) : QObject(parent) {}

void CatalogStore::loadFilters()
{
    StoreRights::require(QStringLiteral("catalog.view"));
    // Both lists are replaced before the signal goes out, so a listener doesn't see new categories
    // beside old brands.
    m_categories = readOptions(QStringLiteral("categories"));
    m_brands = readOptions(QStringLiteral("brands"));
    emit changed();
}

void CatalogStore::fetch(bool withImages)
{
    // The whole catalogue with its prices: the catalogue page's right.
    StoreRights::require(QStringLiteral("catalog.view"));
    // One more than the limit tells whether the limit cut the list.
    ProductQuery request{search, categoryIds, brandIds, withImages, false, printAll ? 0 : LIMIT + 1};
    // Read into a local list first: if the query throws, the earlier products and flags stay as
    // they were and no signal is sent.
    QList<CatalogProduct> products = readProducts(request);
    // With LIMIT at 500 the query asks for 501 rows. If 501 arrive, the flag is set and the last
    // one is dropped; exactly 500 leave the flag false. With printAll nothing is cut, however long
    // the list is.
    m_truncated = !printAll && products.size() > LIMIT;
    if (m_truncated)
        products.resize(LIMIT);
    m_products = std::move(products);
    m_fetched = true;
    emit changed();
}

// Returns the store to its state before a fetch, but keeps the loaded category and brand options,
// so the filters can be offered again without another loadFilters.
void CatalogStore::reset()
{
    search.clear();
    categoryIds.clear();
    brandIds.clear();
    printAll = false;
    m_products.clear();
    m_fetched = false;
    m_truncated = false;
    emit changed();
}

QList<CatalogProduct> CatalogStore::sampleCatalogProducts(int count)
{
    // The system settings page's preview: real products with their prices.
    StoreRights::require(QStringLiteral("settings.view"));
    return readProducts({{}, {}, {}, true, true, qMax(0, count)});
}

// Products 1 to 4 fall in one category and 5 to 8 in a second, so a preview shows two headings
// once they are grouped.
QList<CatalogProduct> CatalogStore::builtInSamples()
{
    // One price for each sample, read at i - 1. The loop bound of 8 has to match the length of
    // this array, or the read runs past its end.
    static const double prices[] = {10, 15, 22.5, 8, 30, 45, 12, 60};
    QList<CatalogProduct> samples;
    for (int i = 1; i <= 8; ++i) {
        CatalogProduct product;
        product.id = i;
        product.name = t(QStringLiteral("Sample Product")) + QStringLiteral(" %1").arg(i);
        product.description = t(QStringLiteral("A short product description"));
        product.brandName = t(QStringLiteral("Sample Brand"));
        product.sku = QStringLiteral("SKU-%1").arg(i);
        product.categoryId = i <= 4 ? 1 : 2;
        product.categoryName = i <= 4 ? t(QStringLiteral("Sample Category")) : t(QStringLiteral("Sample Category")) + QStringLiteral(" 2");
        product.salePrice = prices[i - 1];
        // One sample carries an offer, 25 percent on a base price of 10, so that a preview also
        // shows how a design prints a reduced price.
        if (i == 1) {
            product.offer.hasOffer = true;
            product.offer.offerId = 1;
            product.offer.offerName = t(QStringLiteral("Offer"));
            product.offer.offerType = QStringLiteral("percentage");
            product.offer.offerValue = 25;
            product.offer.basePrice = product.salePrice;
        }
        samples.append(product);
    }
    return samples;
}
