#include "app/pos/TillProductReader.h"

#include "app/catalog/StockBranch.h"
#include "app/catalog/StockQuantities.h"
#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/data/StoredEnums.h"
#include "app/offers/OfferKinds.h"
#include "app/offers/OfferSql.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// Ids bound per IN list, well under every dialect's limit on bound values.
constexpr qsizetype kIdsPerStatement = 5'000;
// Product ids per range of the whole-list read's stock sums: a few milliseconds each (some
// 20 ledger rows a product), so a scan at the till never waits long behind the worker.
constexpr qint64 kStockIdsPerRange = 2'000;

using StockMap = QHash<qint64, double>;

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

QVariantList variantList(const QList<qint64> &ids)
{
    QVariantList values;
    values.reserve(ids.size());
    for (const qint64 id : ids)
        values.append(id);
    return values;
}

// Runs `read` on pieces of `ids` small enough for one statement.
template <class Read>
void forEachPiece(const QList<qint64> &ids, Read read)
{
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerStatement)
        read(variantList(ids.mid(from, kIdsPerStatement)));
}

// The grid's products: active, top-level, of a listed type, available in the active branch.
QueryBuilder &listed(QueryBuilder &query)
{
    StockQuantities::joinBranchProducts(query);
    return query.where(QStringLiteral("p.is_active"), 1)
        .where(QStringLiteral("p.parent_id"), QStringLiteral("IS"), QVariant())
        .whereIn(QStringLiteral("p.product_type"), {QStringLiteral("single"), QStringLiteral("variation"), QStringLiteral("combo")});
}

// The ledger's signed sum per product in `branch`, answered from its covering (branch,
// product) index.
QueryBuilder stockSums(qint64 branch)
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("stock_movements as sm"));
    query.select(QStringLiteral("sm.product_id"))
        .selectRaw(QStringLiteral("SUM(%1) AS qty").arg(StockQuantities::signedQuantity(QStringLiteral("sm"))))
        .where(QStringLiteral("sm.branch_id"), branch)
        .groupBy(QStringLiteral("sm.product_id"));
    return query;
}

// On-hand quantity in `branch` of each of `ids` with movements there.
StockMap stockOf(const QList<qint64> &ids, qint64 branch)
{
    StockMap stock;
    stock.reserve(ids.size());
    forEachPiece(ids, [&stock, branch](const QVariantList &piece) {
        const SqlRows rows = stockSums(branch)
                                 .whereIn(QStringLiteral("sm.product_id"), piece)
                                 .get();
        for (const SqlRow &row : rows)
            stock.insert(row.toInt(0), row.toDouble(1));
    });
    return stock;
}

struct VariantRow
{
    qint64 id;
    qint64 parentId;
    QString sku;
    double salePrice;
    double wholesalePrice;
    bool active;
};

// The children of these variation parents.
QList<VariantRow> variantsOf(const QList<qint64> &parents)
{
    QList<VariantRow> variants;
    forEachPiece(parents, [&variants](const QVariantList &piece) {
        const SqlRows rows = QueryBuilder::table(QStringLiteral("products"))
                                 .select(QStringLiteral("id"), QStringLiteral("parent_id"), QStringLiteral("sku"),
                                         QStringLiteral("sale_price"), QStringLiteral("wholesale_price"),
                                         QStringLiteral("is_active"))
                                 .whereIn(QStringLiteral("parent_id"), piece)
                                 .orderByAsc(QStringLiteral("id"))
                                 .get();
        for (const SqlRow &row : rows)
            variants.append({row.toInt(0), row.toInt(1), row.text(2), row.toDouble(3), row.toDouble(4), row.toInt(5, 1) == 1});
    });
    return variants;
}

struct ComboItem
{
    qint64 comboId;
    qint64 componentId;
    double quantity;
    bool keepsStock;
};

QList<ComboItem> itemsOf(const QList<qint64> &combos)
{
    QList<ComboItem> items;
    forEachPiece(combos, [&items](const QVariantList &piece) {
        const SqlRows rows = QueryBuilder::table(QStringLiteral("product_combo_items as ci"))
                                 .join(QStringLiteral("products as c"), QStringLiteral("c.id"), QStringLiteral("="),
                                       QStringLiteral("ci.component_product_id"))
                                 .select(QStringLiteral("ci.combo_product_id"), QStringLiteral("ci.component_product_id"),
                                         QStringLiteral("ci.quantity"), QStringLiteral("c.allow_stock"))
                                 .whereIn(QStringLiteral("ci.combo_product_id"), piece)
                                 .get();
        for (const SqlRow &row : rows)
            items.append({row.toInt(0), row.toInt(1), row.toDouble(2), row.toInt(3) == 1});
    });
    return items;
}

// Rows of (product id, count) from a grouped query over product_id IN each piece of `ids`.
QHash<qint64, int> countsOf(const QList<qint64> &ids, const std::function<QueryBuilder(const QVariantList &)> &query)
{
    QHash<qint64, int> counts;
    forEachPiece(ids, [&](const QVariantList &piece) {
        for (const SqlRow &row : query(piece).get())
            counts.insert(row.toInt(0), int(row.toInt(1)));
    });
    return counts;
}

// Pack units per product, grouped over all products or only those of `piece`.
QueryBuilder unitCountQuery(const QVariantList *piece)
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("product_units"));
    query.select(QStringLiteral("product_id"), QStringLiteral("COUNT(*) AS n")).groupBy(QStringLiteral("product_id"));
    if (piece)
        query.whereIn(QStringLiteral("product_id"), *piece);
    return query;
}

// Active modifiers per product, likewise.
QueryBuilder modifierCountQuery(const QVariantList *piece)
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("product_modifiers as pm"));
    query.join(QStringLiteral("modifiers as m"), QStringLiteral("m.id"), QStringLiteral("="), QStringLiteral("pm.modifier_id"))
        .select(QStringLiteral("pm.product_id AS product_id"), QStringLiteral("COUNT(*) AS n"))
        .where(QStringLiteral("m.is_active"), 1)
        .groupBy(QStringLiteral("pm.product_id"));
    if (piece)
        query.whereIn(QStringLiteral("pm.product_id"), *piece);
    return query;
}

QHash<qint64, int> unitCounts(const QList<qint64> &ids)
{
    return countsOf(ids, [](const QVariantList &piece) { return unitCountQuery(&piece); });
}

QHash<qint64, int> modifierCounts(const QList<qint64> &ids)
{
    return countsOf(ids, [](const QVariantList &piece) { return modifierCountQuery(&piece); });
}

// The same counts for every product at once, for the whole-list read.
QHash<qint64, int> allCounts(const QueryBuilder &query)
{
    QHash<qint64, int> counts;
    for (const SqlRow &row : QueryBuilder(query).get())
        counts.insert(row.toInt(0), int(row.toInt(1)));
    return counts;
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

// The select list in the order of Column; the offer columns follow, has_any_offer last.
enum Column { Id, Name, Sku, Barcode, CategoryId, BrandId, WarrantyId, SalePrice, WholesalePrice, AllowStock,
              MinStockLevel, ProductType, UnitShortName, UnitName, OfferColumns };

// Compares UTF-16 code units in code point order: surrogates (the code points above the
// basic plane) sort after U+E000..U+FFFF.
inline char16_t inCodePointOrder(char16_t unit)
{
    if (unit < 0xD800)
        return unit;
    return unit >= 0xE000 ? char16_t(unit - 0x800) : char16_t(unit + 0x2000);
}

// Lower-cases a search text: ASCII letters in place, any other text through Qt's full case
// mapping. The same result, at a fraction of the cost for names, codes and SKUs in Latin.
QString lowered(QString &&text)
{
    if (!std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return std::move(text).toLower();
    for (QChar &c : text)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(char16_t(c.unicode() + ('a' - 'A')));
    return std::move(text);
}

// The few texts that recur over a whole list (a product's type, its unit's names), each
// decoded once and then shared by every tile that has it, rather than decoded and stored
// again for each of 100,000 tiles.
class RecurringTexts
{
public:
    QString of(const SqlCursorRow &row, int column)
    {
        const std::optional<QByteArrayView> bytes = row.utf8(column);
        if (!bytes || bytes->size() > kLongest)
            return row.text(column);
        for (const auto &[key, text] : m_known)
            if (QByteArrayView(key) == *bytes)
                return text;
        QString text = QString::fromUtf8(*bytes);
        if (m_known.size() < kKept)
            m_known.append({bytes->toByteArray(), text});
        return text;
    }
    QString of(const SqlRow &row, int column) { return row.text(column); }

private:
    static constexpr qsizetype kLongest = 64;
    static constexpr qsizetype kKept = 32;
    QList<std::pair<QByteArray, QString>> m_known;
};

// A tile's own columns from a row of the row query: a stored row, or the current row of a
// statement being read.
template <class Row>
void fillOwnColumns(TillProduct &product, const Row &row, RecurringTexts &recurring)
{
    product.id = row.toInt(Id);
    product.name = row.text(Name);
    product.sku = row.text(Sku);
    product.barcode = row.text(Barcode);
    product.productType = recurring.of(row, ProductType);
    product.categoryId = row.value(CategoryId);
    product.brandId = row.value(BrandId);
    product.warrantyId = row.value(WarrantyId);
    product.salePrice = row.toDouble(SalePrice);
    product.wholesalePrice = row.value(WholesalePrice);
    product.allowStock = row.toInt(AllowStock) == 1;
    product.minStockLevel = row.toDouble(MinStockLevel);
    product.unitShortName = recurring.of(row, UnitShortName);
    product.unitName = recurring.of(row, UnitName);
}

} // namespace

void TillProductReader::assemble(const SqlRows &rows, QList<TillProduct> &products) const
{
    const qsizetype from = products.size();
    products.reserve(from + rows.size());
    QList<QVariantMap> offerRows;
    RecurringTexts recurring;
    for (const SqlRow &row : rows) {
        TillProduct &product = products.emplaceBack();
        fillOwnColumns(product, row, recurring);
        product.hasAnyOffer = row.toInt(m_hasAnyOffer) == 1;
        if (row.toInt(m_hasOffer) == 1) {
            QVariantMap offerRow = row.toMap();
            offerRow.insert(QStringLiteral("_index"), int(products.size() - 1));
            offerRows.append(offerRow);
        }
    }
    complete(products, from, nullptr, std::move(offerRows));
}

void TillProductReader::assembleSlice(QueryBuilder slice, QList<TillProduct> &products, const WholeFigures &whole) const
{
    const qsizetype from = products.size();
    RecurringTexts recurring;
    slice.each([&products, &recurring](const SqlCursorRow &row) {
        fillOwnColumns(products.emplaceBack(), row, recurring);
        return true;
    });
    // The offer columns the row query would have given, from the figures read once.
    QList<QVariantMap> offerRows;
    for (qsizetype i = from; i < products.size(); ++i) {
        TillProduct &product = products[i];
        product.hasAnyOffer = whole.anyOffer.contains(product.id);
        const auto offer = whole.offers.constFind(product.id);
        if (offer == whole.offers.constEnd())
            continue;
        QVariantMap offerRow = *offer;
        offerRow.insert(QStringLiteral("sale_price"), product.salePrice);
        offerRow.insert(QStringLiteral("has_any_offer"), qlonglong(product.hasAnyOffer ? 1 : 0));
        offerRow.insert(QStringLiteral("_index"), int(i));
        offerRows.append(offerRow);
    }
    complete(products, from, &whole, std::move(offerRows));
}

// Completes the tiles from `from` on: reads what their figures need for exactly these
// products (variants, combo items, the stock of all of them, unit and modifier counts),
// builds the search text and sets the offers of `offerRows` (each naming its tile's _index).
void TillProductReader::complete(QList<TillProduct> &products, qsizetype from, const WholeFigures *whole,
                                 QList<QVariantMap> offerRows) const
{
    QList<qint64> ids;
    QList<qint64> variations;
    QList<qint64> combos;
    ids.reserve(products.size() - from);
    for (qsizetype i = from; i < products.size(); ++i) {
        const TillProduct &product = products[i];
        ids.append(product.id);
        if (product.isVariation())
            variations.append(product.id);
        else if (product.isCombo())
            combos.append(product.id);
    }
    const QList<VariantRow> variantRows = variantsOf(variations);
    const QList<ComboItem> items = itemsOf(combos);
    StockMap own;
    if (!whole) {
        QList<qint64> stocked = ids;
        for (const VariantRow &variant : variantRows)
            stocked.append(variant.id);
        for (const ComboItem &item : items)
            stocked.append(item.componentId);
        std::sort(stocked.begin(), stocked.end());
        stocked.erase(std::unique(stocked.begin(), stocked.end()), stocked.end());
        own = stockOf(stocked, m_branch);
    }
    const StockMap &stock = whole ? whole->stock : own;

    QHash<qint64, VariantFigures> variants;
    for (const VariantRow &row : variantRows) {
        VariantFigures &parent = variants[row.parentId];
        parent.stock += stock.value(row.id);
        if (!row.sku.isEmpty())
            parent.skus.append(row.sku);
        if (!row.active)
            continue;
        const double effective = row.wholesalePrice > 0 ? row.wholesalePrice : row.salePrice;
        ++parent.count;
        parent.minPrice = std::min(parent.minPrice, row.salePrice);
        parent.maxPrice = std::max(parent.maxPrice, row.salePrice);
        parent.wholesaleCount += row.wholesalePrice > 0 ? 1 : 0;
        parent.minWholesale = std::min(parent.minWholesale, effective);
        parent.maxWholesale = std::max(parent.maxWholesale, effective);
    }
    QHash<qint64, QList<ComboComponentStock>> components;
    for (const ComboItem &item : items)
        components[item.comboId].append({stock.value(item.componentId), item.quantity, item.keepsStock});
    const QHash<qint64, int> units = whole ? whole->units : unitCounts(ids);
    const QHash<qint64, int> modifiers = whole ? whole->modifiers : modifierCounts(ids);

    for (qsizetype i = from; i < products.size(); ++i) {
        TillProduct &product = products[i];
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
            const auto found = components.constFind(product.id);
            if (found != components.constEnd()) {
                product.componentCount = int(found->size());
                product.stockQuantity = StockQuantities::comboSets(*found);
            }
        } else {
            product.stockQuantity = stock.value(product.id);
        }
        product.searchText = lowered(std::move(search));
    }
    offers::attachOfferTiers(offerRows);
    for (const QVariantMap &offerRow : offerRows) {
        TillProduct &product = products[offerRow.value("_index").toInt()];
        if (std::optional<offers::PriceOffer> offer = offers::offerSnapshot(offerRow))
            product.offer = std::make_shared<const offers::PriceOffer>(std::move(*offer));
        const auto figures = variants.constFind(product.id);
        setOfferPrices(product, figures == variants.constEnd() ? nullptr : &*figures);
    }
}

TillProductReader::TillProductReader() : m_rows(QueryBuilder::table(QStringLiteral("products as p"))),
    m_bare(QueryBuilder::table(QStringLiteral("products as p"))), m_listed(QueryBuilder::table(QStringLiteral("products as p"))),
    m_images(QueryBuilder::table(QStringLiteral("products as p")))
{
    // One moment for every offer rule of this reader.
    const QString now = stamp::nowLocal();
    m_branch = StockBranch::idOrActive(QVariant());
    const SqlStatement activeOffers = offers::activeProductOffersSql(now);
    m_rows.leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .leftJoinSub(activeOffers, QStringLiteral("ofr.product_id"), QStringLiteral("="), QStringLiteral("p.id"));
    m_bare.leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"));
    QStringList columns{QStringLiteral("p.id"), QStringLiteral("p.name"), QStringLiteral("p.sku"), QStringLiteral("p.barcode"),
                        QStringLiteral("p.category_id"), QStringLiteral("p.brand_id"), QStringLiteral("p.warranty_id"),
                        QStringLiteral("p.sale_price"), QStringLiteral("p.wholesale_price"), QStringLiteral("p.allow_stock"),
                        QStringLiteral("p.min_stock_level"), QStringLiteral("p.product_type"),
                        QStringLiteral("u.short_name AS unit_short_name"), QStringLiteral("u.name AS unit_name")};
    Q_ASSERT(columns.size() == OfferColumns);
    m_bare.select(columns);
    listed(m_bare);
    columns.append(offers::OFFER_COLUMNS);
    m_hasOffer = int(columns.indexOf(QStringLiteral("CASE WHEN ofr.product_id IS NULL THEN 0 ELSE 1 END AS has_offer")));
    Q_ASSERT(m_hasOffer >= 0);
    m_hasAnyOffer = int(columns.size());
    m_rows.select(columns);
    const SqlStatement anyOffer = offers::hasAnyOfferSql(now, offers::OfferBranch::active(), QStringLiteral("p.id"));
    m_rows.selectRaw(anyOffer.sql, anyOffer.values);
    // The whole-list read asks the same two questions once for every product: the offers'
    // columns, and the offer test over the products some offer names (no other product has one).
    m_offerRows = {QStringLiteral("SELECT ofr.product_id AS product_id, %1 FROM %2").arg(offers::OFFER_COLUMNS.join(QStringLiteral(", ")), activeOffers.sql),
                   activeOffers.values};
    const SqlStatement named = offers::hasAnyOfferSql(now, offers::OfferBranch::active(), QStringLiteral("x.id"));
    m_offeredIds = {QStringLiteral("SELECT x.id AS id, %1 FROM (SELECT product_id AS id FROM product_offers UNION SELECT "
                                   "get_product_id FROM offers WHERE get_product_id IS NOT NULL) x")
                        .arg(named.sql),
                    named.values};
    listed(m_rows);
    listed(m_listed.select(QStringLiteral("p.id")));
    listed(m_images.select(QStringLiteral("p.id"), QStringLiteral("p.image")))
        .where(QStringLiteral("p.image"), QStringLiteral("IS NOT"), QVariant())
        .where(QStringLiteral("p.image"), QStringLiteral("!="), QString());
}

QVariant TillProductReader::storedName(const TillProduct &product)
{
    const SqlRows rows = QueryBuilder::table(QStringLiteral("products"))
                             .select(QStringLiteral("name"))
                             .where(QStringLiteral("id"), product.id)
                             .first();
    // A row gone meanwhile: its name as read still orders the seek.
    if (rows.isEmpty() || rows.first().isNull(QStringLiteral("name")))
        return product.name;
    return rows.first().value(QStringLiteral("name"));
}

QueryBuilder TillProductReader::pageQuery(const TillProduct *last, qint64 limit, Order order, bool bare) const
{
    QueryBuilder query = bare ? m_bare : m_rows;
    // In the grid's order the server too compares names by code point (its collation holds
    // "apple" and "Apple" equal), so a page ends where `before` says and a row merged in
    // memory lands where the next page would put it. No server index holds that order: it
    // sorts the top-level products for each such page.
    if (order == Order::Grid)
        query.byCodePoint(QStringLiteral("p.name"));
    if (last) {
        // A seek on the name index, then past the rows of that name already read. The name
        // as stored: a file changed by another tool may hold one as a blob, which sorts after
        // every text, so a seek past its text would find the same rows again.
        const QVariant name = storedName(*last);
        query.where(QStringLiteral("p.name"), QStringLiteral(">="), name).group([&name, last](QueryBuilder &after) {
            after.where(QStringLiteral("p.name"), QStringLiteral(">"), name)
                .orWhere(QStringLiteral("p.id"), QStringLiteral(">"), last->id);
        });
    }
    query.orderByAsc(QStringLiteral("p.name")).orderByAsc(QStringLiteral("p.id")).limit(limit);
    return query;
}

// The listed products among `ids`, looked up by id: the listed conditions are kept off their
// indexes, which SQLite would otherwise walk over every top-level product.
QueryBuilder TillProductReader::byIds(const QueryBuilder &listedQuery, const QVariantList &ids)
{
    QueryBuilder query = listedQuery;
    query.withoutIndex(QStringLiteral("p.parent_id")).withoutIndex(QStringLiteral("p.product_type")).whereIn(QStringLiteral("p.id"), ids);
    return query;
}

QueryBuilder TillProductReader::rowsQuery(const QList<qint64> &ids) const
{
    return byIds(m_rows, variantList(ids));
}

QList<TillProduct> TillProductReader::readAll(std::stop_token stop, int sliceSize) const
{
    // One list of the right size, filled slice by slice: a list grown as it goes would move
    // every row it holds each time it grows, through memory touched for the first time.
    // The top-level products bound the listed ones, and their count is read from an index.
    QList<TillProduct> products;
    products.reserve(
        QueryBuilder::table(QStringLiteral("products")).where(QStringLiteral("parent_id"), QStringLiteral("IS"), QVariant()).count());
    // The slices follow the engine's own name order, a seek on the name index for each.
    // That is the grid's order on SQLite; the server's collation orders names without case
    // or accents, so there the whole list is sorted once at the end. Slices in the grid's
    // order would each sort every top-level product on the server.
    const WholeFigures whole = readWholeFigures(stop);
    while (!stop.stop_requested()) {
        const qsizetype before = products.size();
        const TillProduct *last = products.isEmpty() ? nullptr : &products.constLast();
        assembleSlice(pageQuery(last, sliceSize, Order::Engine, true), products, whole);
        if (products.size() - before < sliceSize)
            break;
    }
    if (!std::is_sorted(products.cbegin(), products.cend(), TillProductReader::before))
        std::sort(products.begin(), products.end(), TillProductReader::before);
    return products;
}

TillProductReader::WholeFigures TillProductReader::readWholeFigures(std::stop_token stop) const
{
    WholeFigures figures;
    // The ledger summed product by product in ranges of ids along its index, the same sums
    // as the look-up by ids of a page gives, at the cost of reading the rows in order.
    const QVariant top = QueryBuilder::table(QStringLiteral("stock_movements")).max(QStringLiteral("product_id"));
    const qint64 last = top.isNull() ? 0 : top.toLongLong();
    // Sized once for the usual shop, whose product ids run without large gaps: a table grown
    // sum by sum would rehash every entry each time it doubles.
    figures.stock.reserve(qsizetype(std::min<qint64>(last, 1'000'000)));
    for (qint64 from = 0; from <= last && !stop.stop_requested(); from += kStockIdsPerRange) {
        stockSums(m_branch)
            .where(QStringLiteral("sm.product_id"), QStringLiteral(">="), from)
            .where(QStringLiteral("sm.product_id"), QStringLiteral("<"), from + kStockIdsPerRange)
            .each([&figures](const SqlCursorRow &row) {
                figures.stock.insert(row.toInt(0), row.toDouble(1));
                return true;
            });
    }
    const auto connection = QueryBuilder::open();
    for (const SqlRow &row : connection->select(m_offerRows.sql, m_offerRows.values)) {
        QVariantMap columns = row.toMap();
        columns.remove(QStringLiteral("product_id"));
        figures.offers.insert(row.toInt(0), std::move(columns));
    }
    for (const SqlRow &row : connection->select(m_offeredIds.sql, m_offeredIds.values))
        if (row.toInt(1) == 1)
            figures.anyOffer.insert(row.toInt(0));
    figures.units = allCounts(unitCountQuery(nullptr));
    figures.modifiers = allCounts(modifierCountQuery(nullptr));
    return figures;
}

QList<TillProduct> TillProductReader::readPage(const TillProduct *last, qint64 limit) const
{
    QList<TillProduct> products;
    assemble(pageQuery(last, limit, Order::Grid).get(), products);
    return products;
}

QList<TillProduct> TillProductReader::readIds(const QList<qint64> &ids) const
{
    QList<TillProduct> products;
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerStatement)
        assemble(rowsQuery(ids.mid(from, kIdsPerStatement)).get(), products);
    std::sort(products.begin(), products.end(), before);
    return products;
}

QHash<qint64, QString> TillProductReader::readImages() const
{
    QHash<qint64, QString> images;
    for (const SqlRow &row : QueryBuilder(m_images).get())
        images.insert(row.toInt(0), row.text(1));
    return images;
}

QHash<qint64, QString> TillProductReader::readImages(const QList<qint64> &ids) const
{
    QHash<qint64, QString> images;
    forEachPiece(ids, [this, &images](const QVariantList &piece) {
        for (const SqlRow &row : byIds(m_images, piece).get())
            images.insert(row.toInt(0), row.text(1));
    });
    return images;
}

bool TillProductReader::listsMoreThan(qint64 count) const
{
    return !QueryBuilder(m_listed).limit(1).offset(count).get().isEmpty();
}

SqlStatement TillProductReader::pageStatement(const TillProduct *last, qint64 limit) const
{
    return pageQuery(last, limit, Order::Grid).toGet();
}

SqlStatement TillProductReader::sliceStatement(const TillProduct *last, qint64 limit) const
{
    return pageQuery(last, limit, Order::Engine, true).toGet();
}

SqlStatement TillProductReader::rowsStatement(const QList<qint64> &ids) const
{
    return rowsQuery(ids).toGet();
}

SqlStatement TillProductReader::imagesStatement(const QList<qint64> &ids) const
{
    return byIds(m_images, variantList(ids)).toGet();
}

QList<qint64> TillProductReader::changedBySale(qint64 saleId)
{
    QList<qint64> moved;
    for (const SqlRow &row : QueryBuilder::table(QStringLiteral("stock_movements"))
                                 .select(QStringLiteral("DISTINCT product_id"))
                                 .where(QStringLiteral("source_type"), QString(StockSourceType::Sale))
                                 .where(QStringLiteral("source_id"), saleId)
                                 .get())
        moved.append(row.toInt(0));
    QSet<qint64> changed;
    forEachPiece(moved, [&changed](const QVariantList &piece) {
        for (const SqlRow &row : QueryBuilder::table(QStringLiteral("products"))
                                     .select(QStringLiteral("COALESCE(parent_id, id) AS listed_id"))
                                     .whereIn(QStringLiteral("id"), piece)
                                     .get())
            changed.insert(row.toInt(0));
        for (const SqlRow &row : QueryBuilder::table(QStringLiteral("product_combo_items"))
                                     .select(QStringLiteral("combo_product_id"))
                                     .whereIn(QStringLiteral("component_product_id"), piece)
                                     .get())
            changed.insert(row.toInt(0));
    });
    QList<qint64> ids(changed.begin(), changed.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool TillProductReader::before(const TillProduct &a, const TillProduct &b)
{
    const QStringView x(a.name);
    const QStringView y(b.name);
    const auto [at, bt] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    if (at != x.end() && bt != y.end())
        return inCodePointOrder(at->unicode()) < inCodePointOrder(bt->unicode());
    if (x.size() != y.size())
        return x.size() < y.size();
    return a.id < b.id;
}
