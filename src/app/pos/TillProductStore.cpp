#include "app/pos/TillProductStore.h"

#include "app/catalog/StockQuantities.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"
#include "app/offers/OfferKinds.h"
#include "app/offers/OfferSql.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <QCollator>
#include <QDebug>

#include <algorithm>
#include <limits>

namespace {

struct VariantFigures
{
    QStringList skus;
    int count = 0;
    double minPrice = std::numeric_limits<double>::max();
    double maxPrice = std::numeric_limits<double>::lowest();
    int wholesaleCount = 0;
    double minWholesale = std::numeric_limits<double>::max();
    double maxWholesale = std::numeric_limits<double>::lowest();
    double stock = 0;
};

// On-hand quantity of every product with movements in the active branch, in one pass over
// the ledger's stock index.
QHash<qint64, double> stockByProduct()
{
    const SqlRows rows =
        QueryBuilder::open()->select(QStringLiteral("SELECT product_id, qty FROM %1 s").arg(StockQuantities::stockByProductSql({})));
    QHash<qint64, double> stock;
    stock.reserve(rows.size());
    for (const SqlRow &row : rows)
        stock.insert(row.toInt(0), row.toDouble(1));
    return stock;
}

// Rows read by position: id, parent_id, sku, sale_price, wholesale_price, is_active.
QHash<qint64, VariantFigures> variantFigures(const QHash<qint64, double> &stock)
{
    QHash<qint64, VariantFigures> figures;
    const SqlRows rows = QueryBuilder::table(QStringLiteral("products"))
                             .select(QStringLiteral("id"), QStringLiteral("parent_id"), QStringLiteral("sku"),
                                     QStringLiteral("sale_price"), QStringLiteral("wholesale_price"),
                                     QStringLiteral("is_active"))
                             .where(QStringLiteral("parent_id"), QStringLiteral("IS NOT"), QVariant())
                             .orderByAsc(QStringLiteral("id"))
                             .get();
    for (const SqlRow &row : rows) {
        VariantFigures &parent = figures[row.toInt(1)];
        parent.stock += stock.value(row.toInt(0));
        if (const QString sku = row.text(2); !sku.isEmpty())
            parent.skus.append(sku);
        if (row.toInt(5, 1) != 1)
            continue;
        const double price = row.toDouble(3);
        const double wholesale = row.toDouble(4);
        const double effective = wholesale > 0 ? wholesale : price;
        ++parent.count;
        parent.minPrice = std::min(parent.minPrice, price);
        parent.maxPrice = std::max(parent.maxPrice, price);
        parent.wholesaleCount += wholesale > 0 ? 1 : 0;
        parent.minWholesale = std::min(parent.minWholesale, effective);
        parent.maxWholesale = std::max(parent.maxWholesale, effective);
    }
    return figures;
}

QHash<qint64, QList<QPair<double, double>>> comboComponents(const QHash<qint64, double> &stock)
{
    QHash<qint64, QList<QPair<double, double>>> combos;
    const SqlRows rows = QueryBuilder::table(QStringLiteral("product_combo_items"))
                             .select(QStringLiteral("combo_product_id"), QStringLiteral("component_product_id"),
                                     QStringLiteral("quantity"))
                             .get();
    for (const SqlRow &row : rows)
        combos[row.toInt(0)].append({stock.value(row.toInt(1)), row.toDouble(2)});
    return combos;
}

QHash<qint64, int> countsBy(QueryBuilder query)
{
    QHash<qint64, int> counts;
    for (const SqlRow &row : query.get())
        counts.insert(row.toInt(0), int(row.toInt(1)));
    return counts;
}

SqlRows activeByName(const QString &table, const QStringList &columns)
{
    return QueryBuilder::table(table).select(columns).where(QStringLiteral("is_active"), 1).orderByAsc(QStringLiteral("name")).get();
}

SqlRows activeContacts(const QString &type, const QStringList &columns)
{
    return QueryBuilder::table(QStringLiteral("contacts"))
        .select(columns)
        .where(QStringLiteral("type"), type)
        .where(QStringLiteral("is_active"), 1)
        .orderByAsc(QStringLiteral("name"))
        .get();
}

void setOfferPrices(TillProduct &product, const VariantFigures *variants)
{
    if (!product.offer || offers::isTieredOffer(product.offer->offerType))
        return;
    if (product.isVariation()) {
        if (variants && variants->count > 0) {
            product.offerMinPrice = offers::offerUnitPrice(variants->minPrice, *product.offer);
            product.offerMaxPrice = offers::offerUnitPrice(variants->maxPrice, *product.offer);
        }
        return;
    }
    product.offerPrice = offers::offerUnitPrice(product.salePrice, *product.offer);
}

} // namespace

TillProductStore::TillProductStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session) {}

void TillProductStore::loadProducts()
{
    const QHash<qint64, double> stock = stockByProduct();
    const QHash<qint64, VariantFigures> variants = variantFigures(stock);
    const QHash<qint64, QList<QPair<double, double>>> combos = comboComponents(stock);
    const QHash<qint64, int> units = countsBy(QueryBuilder::table(QStringLiteral("product_units"))
                                                  .select(QStringLiteral("product_id"), QStringLiteral("COUNT(*) AS n"))
                                                  .groupBy(QStringLiteral("product_id")));
    const QHash<qint64, int> modifiers =
        countsBy(QueryBuilder::table(QStringLiteral("product_modifiers as pm"))
                     .join(QStringLiteral("modifiers as m"), QStringLiteral("m.id"), QStringLiteral("="), QStringLiteral("pm.modifier_id"))
                     .select(QStringLiteral("pm.product_id AS product_id"), QStringLiteral("COUNT(*) AS n"))
                     .where(QStringLiteral("m.is_active"), 1)
                     .groupBy(QStringLiteral("pm.product_id")));

    // The select list in the order of Column; the offer columns follow, has_any_offer last.
    enum Column { Id, Name, Sku, Barcode, CategoryId, BrandId, WarrantyId, SalePrice, WholesalePrice, AllowStock,
                  MinStockLevel, ProductType, UnitShortName, UnitName, OfferColumns };
    QueryBuilder query = QueryBuilder::table(QStringLiteral("products as p"));
    query.leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .leftJoinSub(offers::activeProductOffersSql(), QStringLiteral("ofr.product_id"), QStringLiteral("="), QStringLiteral("p.id"));
    QStringList columns{QStringLiteral("p.id"), QStringLiteral("p.name"), QStringLiteral("p.sku"), QStringLiteral("p.barcode"),
                        QStringLiteral("p.category_id"), QStringLiteral("p.brand_id"), QStringLiteral("p.warranty_id"),
                        QStringLiteral("p.sale_price"), QStringLiteral("p.wholesale_price"), QStringLiteral("p.allow_stock"),
                        QStringLiteral("p.min_stock_level"), QStringLiteral("p.product_type"),
                        QStringLiteral("u.short_name AS unit_short_name"), QStringLiteral("u.name AS unit_name")};
    Q_ASSERT(columns.size() == OfferColumns);
    columns.append(offers::OFFER_COLUMNS);
    const int hasOffer = int(columns.indexOf(QStringLiteral("CASE WHEN ofr.product_id IS NULL THEN 0 ELSE 1 END AS has_offer")));
    Q_ASSERT(hasOffer >= 0);
    const int hasAnyOffer = int(columns.size());
    query.select(columns);
    const SqlStatement anyOffer = offers::hasAnyOfferSql(QString(), offers::OfferBranch::active(), QStringLiteral("p.id"));
    query.selectRaw(anyOffer.sql, anyOffer.values);
    StockQuantities::joinBranchProducts(query);
    query.where(QStringLiteral("p.is_active"), 1)
        .where(QStringLiteral("p.parent_id"), QStringLiteral("IS"), QVariant())
        .whereIn(QStringLiteral("p.product_type"), {QStringLiteral("single"), QStringLiteral("variation"), QStringLiteral("combo")})
        .orderByAsc(QStringLiteral("p.name"));
    const SqlRows rows = query.get();

    QList<QVariantMap> offerRows;
    QList<TillProduct> products;
    products.reserve(rows.size());
    for (const SqlRow &row : rows) {
        TillProduct &product = products.emplaceBack();
        product.id = row.toInt(Id);
        product.name = row.text(Name);
        product.sku = row.text(Sku);
        product.barcode = row.text(Barcode);
        product.productType = row.text(ProductType);
        product.categoryId = row.value(CategoryId);
        product.brandId = row.value(BrandId);
        product.warrantyId = row.value(WarrantyId);
        product.salePrice = row.toDouble(SalePrice);
        product.wholesalePrice = row.value(WholesalePrice);
        product.allowStock = row.toInt(AllowStock) == 1;
        product.minStockLevel = row.toDouble(MinStockLevel);
        product.unitShortName = row.text(UnitShortName);
        product.unitName = row.text(UnitName);
        product.hasAnyOffer = row.toInt(hasAnyOffer) == 1;
        product.unitsCount = units.value(product.id);
        product.modifiersCount = modifiers.value(product.id);
        // The search keys: name, SKU, barcode (and the variants' SKUs) on lines of their own,
        // lower-cased once here rather than on every keystroke.
        QString search;
        search.reserve(product.name.size() + product.sku.size() + product.barcode.size() + 3);
        search.append(product.name).append(QLatin1Char('\n')).append(product.sku).append(QLatin1Char('\n')).append(product.barcode);
        if (product.isVariation()) {
            const auto found = variants.constFind(product.id);
            if (found != variants.constEnd()) {
                const VariantFigures &figures = *found;
                product.stockQuantity = figures.stock;
                product.variantCount = figures.count;
                if (figures.count > 0) {
                    product.variantMinPrice = figures.minPrice;
                    product.variantMaxPrice = figures.maxPrice;
                    product.variantMinWholesalePrice = figures.minWholesale;
                    product.variantMaxWholesalePrice = figures.maxWholesale;
                }
                product.variantWholesaleCount = figures.wholesaleCount;
            }
            search.append(QLatin1Char('\n'));
            if (found != variants.constEnd())
                search.append(found->skus.join(QLatin1Char(' ')));
        } else if (product.isCombo()) {
            const auto found = combos.constFind(product.id);
            if (found != combos.constEnd()) {
                product.componentCount = int(found->size());
                product.stockQuantity = StockQuantities::comboSets(*found);
            }
        } else {
            product.stockQuantity = stock.value(product.id);
        }
        product.searchText = std::move(search).toLower();
        if (row.toInt(hasOffer) == 1) {
            QVariantMap offerRow = row.toMap();
            offerRow.insert(QStringLiteral("_index"), int(products.size() - 1));
            offerRows.append(offerRow);
        }
    }
    offers::attachOfferTiers(offerRows);
    for (const QVariantMap &offerRow : offerRows) {
        TillProduct &product = products[offerRow.value("_index").toInt()];
        product.offer = offers::offerSnapshot(offerRow);
        const auto figures = variants.constFind(product.id);
        setOfferPrices(product, figures == variants.constEnd() ? nullptr : &*figures);
    }

    m_products = std::move(products);
    m_indexById.clear();
    m_indexById.reserve(m_products.size());
    for (int i = 0; i < m_products.size(); ++i) {
        m_indexById.insert(m_products[i].id, i);
        m_products[i].image = m_images.value(m_products[i].id);
    }
    refilter();
    emit productsChanged();
}

void TillProductStore::loadProductImages()
{
    try {
        QueryBuilder query = QueryBuilder::table(QStringLiteral("products as p"));
        query.select(QStringLiteral("p.id"), QStringLiteral("p.image"));
        StockQuantities::joinBranchProducts(query);
        const SqlRows rows = query.where(QStringLiteral("p.is_active"), 1)
                                 .where(QStringLiteral("p.parent_id"), QStringLiteral("IS"), QVariant())
                                 .where(QStringLiteral("p.image"), QStringLiteral("IS NOT"), QVariant())
                                 .where(QStringLiteral("p.image"), QStringLiteral("!="), QString())
                                 .get();
        m_images.clear();
        for (const SqlRow &row : rows)
            m_images.insert(row.toInt("id"), row.text("image"));
        for (TillProduct &product : m_products)
            product.image = m_images.value(product.id);
        emit imagesChanged();
    } catch (const std::exception &error) {
        qWarning().noquote() << "product images failed" << error.what();
    }
}

void TillProductStore::loadLists()
{
    const QStringList named{QStringLiteral("id"), QStringLiteral("name")};
    const SettingStore &settings = m_session.settings();
    m_categories = settings.allowCategory() ? activeByName(QStringLiteral("categories"), named) : SqlRows{};
    m_brands = settings.allowBrand() ? activeByName(QStringLiteral("brands"), named) : SqlRows{};
    m_warranties = settings.allowWarranty() ? activeByName(QStringLiteral("warranties"), named) : SqlRows{};
    m_taxRates = activeByName(QStringLiteral("tax_rates"), {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("rate")});
    const QStringList contact{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("mobile"), QStringLiteral("phone")};
    m_deliveries = activeContacts(QStringLiteral("delivery"), contact);
    m_marketers = settings.allowMarketers()
                      ? activeContacts(QStringLiteral("marketer"), contact + QStringList{QStringLiteral("commission_type"),
                                                                                         QStringLiteral("commission_value")})
                      : SqlRows{};
    m_tables = QueryBuilder::table(QStringLiteral("tables"))
                   .select(QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("status"))
                   .where(QStringLiteral("is_active"), 1)
                   .get();
    QCollator natural;
    natural.setNumericMode(true);
    natural.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_tables.begin(), m_tables.end(),
                     [&natural](const SqlRow &a, const SqlRow &b) { return natural.compare(a.text("name"), b.text("name")) < 0; });
    TillGridFilter next = m_filter;
    if (!settings.allowCategory())
        next.categoryId = QVariant();
    if (!settings.allowBrand())
        next.brandId = QVariant();
    if (!settings.allowWarranty())
        next.warrantyId = QVariant();
    if (!(next == m_filter))
        setFilter(next);
    emit listsChanged();
}

const TillProduct *TillProductStore::product(qint64 id) const
{
    const auto found = m_indexById.constFind(id);
    return found == m_indexById.constEnd() ? nullptr : &m_products[*found];
}

void TillProductStore::setFilter(const TillGridFilter &filter)
{
    m_filter = filter;
    refilter();
    emit filterChanged();
}

void TillProductStore::setSearch(const QString &text)
{
    TillGridFilter next = m_filter;
    next.search = text;
    setFilter(next);
}

void TillProductStore::clearFilter()
{
    setFilter({});
}

bool TillProductStore::showMore()
{
    if (m_shown >= m_filtered.size())
        return false;
    m_shown += PAGE_SIZE;
    return true;
}

void TillProductStore::refilter()
{
    m_filtered.clear();
    for (int i = 0; i < m_products.size(); ++i)
        if (m_filter.shows(m_products[i]))
            m_filtered.append(i);
    m_shown = PAGE_SIZE;
}
