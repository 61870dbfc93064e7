/*
 * Writes products to the database and keeps the loaded page of the products list in step with it,
 * besides reading the option lists and linked records of the product form. A save or import checks
 * rights, writes through ProductWriter inside a transaction, and changes the rows in memory only
 * after that transaction has ended. The list is read in two steps: loadPage finds the ids of one
 * page with a light query, then baseQuery builds the full rows for those ids. The page rows, their
 * total and the offer tiers are shared state, which save, destroy and loadPage update together.
 */
#include "app/catalog/ProductStore.h"

#include "app/catalog/FormValue.h"
#include "app/catalog/ProductTextSearch.h"
#include "app/catalog/ProductWriter.h"
#include "app/catalog/StockQuantities.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/SlicedImport.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/offers/OfferSql.h"
#include "app/shell/AuthStore.h"
#include "app/rules/FailureText.h"
#include "app/rules/FigureRule.h"
#include "app/shell/PageSession.h"
#include "app/rules/StoredFigures.h"
#include "app/shell/StoreRights.h"
#include "app/rules/StoredText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString kProducts = QStringLiteral("products");

// The alias p given here must stay the same as in listQuery, because the scope, filter and column
// expressions in this store are written against p.
ListStore::Options productListOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("products.list");
    options.table = QStringLiteral("products as p");
    options.searchColumns = {QStringLiteral("name"), QStringLiteral("sku"), QStringLiteral("barcode")};
    options.hasCodeSearch = true;
    return options;
}

// The table passed in must have is_active and name columns, since both are named in the query
// whatever columns are selected.
SqlRows activeByName(const QString &table, const QStringList &columns = {QStringLiteral("*")})
{
    return QueryBuilder::table(table).select(columns).where(QStringLiteral("is_active"), 1).orderByAsc(QStringLiteral("name")).get();
}

// The rows must have been selected with the named column. The result can go straight into whereIn,
// and no rows give an empty list.
QVariantList ids(const SqlRows &rows, const QString &column)
{
    QVariantList list;
    for (const SqlRow &row : rows)
        list.append(row.toInt(column));
    return list;
}

// Whether some row of the product or of the pack units holds the code (any case).
bool codeTaken(const QString &column, const QVariant &value)
{
    // The pack units are asked only when no product has the code. Both tables count because they
    // share one set of codes: a barcode on a box of twelve may not also be the barcode of another
    // product.
    return QueryBuilder::table(kProducts).where(column, value).exists()
           || QueryBuilder::table(QStringLiteral("product_units")).where(column, value).exists();
}

// An imported row's figures as the store keeps them: prices 0 or more within the money bound,
// stock levels 0 or more within the quantity bound. The first that breaks its rule refuses
// the row with its message; a blank one is left to the store's own default.
void requireImportedFigures(const ProductForm &form)
{
    // The keys are column names of products, which StoredFigures uses to find the rule for each
    // value. Their order decides which message a row with several bad figures gets: with a bad
    // cost price and a bad sale price, the cost price is reported.
    const QList<std::pair<const char *, QVariant>> figures{{"cost_price", form.costPrice},
                                                           {"sale_price", form.salePrice},
                                                           {"wholesale_price", form.wholesalePrice},
                                                           {"min_stock_level", form.minStockLevel}};
    for (const auto &[column, typed] : figures)
        StoredFigures::require(kProducts, QLatin1String(column), typed);
    // Opening stock is checked apart from the others with a rule and label of its own, as it is
    // not looked up by a products column. An opening stock of 0 passes and -5 is refused.
    const FigureRule count(FigureRule::Kind::Quantity, FigureRule::Sign::NonNegative);
    if (!FigureRule::isBlank(form.openingStock))
        count.require(t(QStringLiteral("Opening Stock")), form.openingStock);
}

// What one product is made of (units, variants, components, links): its details and its form.
void requireProductRecord()
{
    // Holding one of these rights is enough. The static loaders call this because they have no
    // store object, and so no m_session, to ask.
    StoreRights::requireAny({QStringLiteral("products.view"), QStringLiteral("products.create"), QStringLiteral("products.edit")});
}

} // namespace

// The constructor registers these names, but applyFilters turns them into conditions from a list
// of its own. A new filter has to be added in both places, or it can be set without narrowing
// anything. has_offer is handled apart there because it tests the offer join and not a products
// column.
const QStringList ProductStore::FILTERS = {QStringLiteral("product_type"), QStringLiteral("category_id"),
                                           QStringLiteral("unit_id"),      QStringLiteral("tax_rate_id"),
                                           QStringLiteral("brand_id"),     QStringLiteral("warranty_id"),
                                           QStringLiteral("has_offer")};

ProductStore::ProductStore(PageSession &session, QObject *parent)
    : ListStore(productListOptions(), parent), m_session(session)
{
    // An invalid value means that the filter is off: applyFilters skips it, so a new store lists
    // products without these restrictions.
    for (const QString &name : FILTERS)
        setFilter(name, QVariant());
}

// Throws instead of returning a result, so callers put it first and nothing after it runs without
// the right.
void ProductStore::requirePermission(const QString &permission) const
{
    if (!m_session.auth().hasPermission(permission))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

// The right depends on whether an id is given: editing and creating are separate permissions. Both
// the check and the write throw on failure, so the page in memory is touched only once the product
// is stored.
qint64 ProductStore::save(const ProductForm &form, const std::optional<qint64> &id)
{
    requirePermission(id ? QStringLiteral("products.edit") : QStringLiteral("products.create"));
    const QString &kind = form.productType;
    // Taken once before the transaction, so the writer gets a single time for the whole save.
    const QString now = stamp::nowLocal();
    const qint64 productId = QueryBuilder::transaction([&](QueuedConnection &) {
        if (kind == QLatin1String("variation"))
            return ProductWriter::saveVariation(form, id, now);
        if (kind == QLatin1String("combo"))
            return ProductWriter::saveCombo(form, id, now);
        // Any kind other than variation and combo ends up here, including an empty one.
        return ProductWriter::saveSingle(form, id, now);
    });
    // An edited product keeps its place on the page, and one that is not on the page is left
    // alone. A new product goes to the top whatever the current sort order is.
    if (id)
        refreshRow(productId);
    else
        prependRow(productId);
    return productId;
}

qint64 ProductStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    // A missing, null or invalid id means create. A real one is converted to a number, so both 12
    // and the text "12" edit product 12.
    if (id && !id->isNull() && id->isValid())
        return save(ProductForm::fromValues(form), id->toLongLong());
    return save(ProductForm::fromValues(form));
}

// The right is checked once, outside the per-row handling, so lacking it throws for the whole call
// instead of filling the skipped list. After that each row ends in one of two ways: counted as
// inserted or listed with a reason. Of 100 rows with 3 bad ones, 97 are inserted and 3 skipped.
ProductStore::BulkImportResult ProductStore::bulkImport(const QList<QVariantMap> &records, bool reloadList)
{
    requirePermission(QStringLiteral("products.create"));
    BulkImportResult result;
    const QString now = stamp::nowLocal();
    // Read once for the whole import, since every imported product is linked to the same branches.
    const QVariantList allBranches = defaultBranchIds();
    // Counts go to the tally handed in and not to the outer result, so that the sliced run decides
    // where each row is counted. The time and branch list are captured by reference and must
    // outlive the run.
    const auto importRow = [&](const QVariantMap &record, BulkImportResult &tally) {
        // A record without this key gets row number 0 in the report.
        const int rowNumber = record.value(QStringLiteral("__rowNumber")).toInt();
        // A sheet's row is a single product without a picture, active unless its sheet says not.
        ProductForm form = ProductForm::fromValues(CheckedMap(record, QStringLiteral("a sheet's row")));
        // Set after the form is read, so a product type or image in the sheet has no effect.
        form.productType = QStringLiteral("single");
        form.image = QVariant();
        // Blank codes become null and are not looked up below, so many rows without a barcode do
        // not count as duplicates of each other.
        const QVariant sku = FormValue::textOrNull(form.sku);
        const QVariant barcode = FormValue::textOrNull(form.barcode);
        auto taken = [&](const QString &field, const QVariant &value) {
            return t(QStringLiteral("{field} \"{value}\" already exists"),
                     {{QStringLiteral("field"), t(field)}, {QStringLiteral("value"), value.toString()}});
        };
        try {
            // Inside the try, so a refused figure becomes a skip reason for this row. It comes
            // before the code look-ups: a row with both a bad price and a taken SKU reports the
            // price.
            requireImportedFigures(form);
            // Looked up before writing so that the message can name the field and the value, for
            // example SKU "A-100" already exists. Only the first clash is reported: a taken SKU
            // ends the row before its barcode is looked at.
            if (!sku.isNull() && codeTaken(QStringLiteral("sku"), sku)) {
                tally.skipped.append({rowNumber, taken(QStringLiteral("SKU"), sku)});
                return;
            }
            if (!barcode.isNull() && codeTaken(QStringLiteral("barcode"), barcode)) {
                tally.skipped.append({rowNumber, taken(QStringLiteral("Barcode"), barcode)});
                return;
            }
            // A savepoint per row: a failing row leaves nothing of itself behind.
            QueryBuilder::transaction([&](QueuedConnection &) {
                SqlRecord row = ProductWriter::baseColumns(form, now);
                ProductWriter::appendKindColumns(row, form, form.productType, QVariant(), true);
                row << qMakePair(QStringLiteral("created_at"), QVariant(now));
                // The look-ups above do not replace this guard: a duplicate the database itself
                // refuses still arrives here as an exception, is translated and ends up as a skip
                // reason. The new id is needed by the stock and branch steps, so the insert has to
                // come first.
                const qint64 productId =
                    storedtext::translatingDuplicates([&] { return QueryBuilder::table(kProducts).insert(row); }).lastInsertId;
                ProductWriter::seedOpeningStock(productId, form, now);
                ProductWriter::syncProductBranches(productId, allBranches, now);
            });
            // Reached only after the row's transaction has ended without an exception, so a row
            // that failed at its opening stock or branches is not counted.
            ++tally.inserted;
        } catch (const std::exception &error) {
            // Catching here keeps one bad row from ending the import. The text is the one meant
            // for users, not the raw exception message.
            tally.skipped.append({rowNumber, FailureText::forUser(error)});
        }
    };
    // The second argument is a factory that returns a copy of the row handler, not the handler
    // itself.
    result = slicedimport::run<BulkImportResult>(records, [&] { return importRow; });
    // Nothing inserted means the page cannot have changed, so no reload is made. A failing reload
    // is only logged: the rows are already stored, and throwing would lose the caller's counts and
    // skip reasons.
    if (result.inserted > 0 && reloadList) {
        try {
            paginate();
        } catch (const std::exception &error) {
            qWarning("products list reload after import failed: %s", error.what());
        }
    }
    return result;
}

// The usage checks and the deletes share one transaction, so a refusal thrown halfway leaves the
// tables as they were. The row leaves the page only after that.
void ProductStore::destroy(const QVariant &id)
{
    requirePermission(QStringLiteral("products.delete"));
    const qint64 productId = id.toLongLong();
    QueryBuilder::transaction([&](QueuedConnection &) {
        // The product and its variants are checked as one. If product 7 has variants 8 and 9, the
        // list is 7, 8, 9, and a sale of variant 8 alone is enough to refuse deleting 7.
        QVariantList all{productId};
        all.append(ids(QueryBuilder::table(kProducts).select(QStringLiteral("id")).where(QStringLiteral("parent_id"), productId).get(),
                       QStringLiteral("id")));
        const QList<QPair<QString, QString>> uses{
            {QStringLiteral("sale_items"), QStringLiteral("sales")},
            {QStringLiteral("purchase_items"), QStringLiteral("purchases")},
            {QStringLiteral("stock_movements"), QStringLiteral("stock")},
        };
        // All the reasons are collected before throwing, so the user sees every kind of use at
        // once and not one per attempt.
        QJsonArray reasons;
        for (const auto &[table, reason] : uses) {
            if (QueryBuilder::table(table).whereIn(QStringLiteral("product_id"), all).exists())
                reasons.append(reason);
        }
        // Sale returns and purchase returns share one reason, so it is listed once even when both
        // tables have rows.
        if (QueryBuilder::table(QStringLiteral("sale_return_items")).whereIn(QStringLiteral("product_id"), all).exists()
            || QueryBuilder::table(QStringLiteral("purchase_return_items")).whereIn(QStringLiteral("product_id"), all).exists())
            reasons.append(QStringLiteral("returns"));
        // Only use as a component counts. A combo's own component list is stored under
        // combo_product_id and does not stop the combo from being deleted.
        if (QueryBuilder::table(QStringLiteral("product_combo_items"))
                .whereIn(QStringLiteral("component_product_id"), all)
                .exists())
            reasons.append(QStringLiteral("combos"));
        if (!reasons.isEmpty())
            throw AppError(QStringLiteral("PRODUCT_IN_USE"), QStringLiteral("PRODUCT_IN_USE"),
                           QJsonObject{{QStringLiteral("reasons"), reasons}});
        QueryBuilder::table(QStringLiteral("product_units")).where(QStringLiteral("product_id"), productId).destroy();
        QueryBuilder::table(QStringLiteral("product_modifiers")).whereIn(QStringLiteral("product_id"), all).destroy();
        QueryBuilder::table(QStringLiteral("product_offers")).whereIn(QStringLiteral("product_id"), all).destroy();
        QueryBuilder::table(QStringLiteral("product_branches")).where(QStringLiteral("product_id"), productId).destroy();
        QueryBuilder::table(kProducts).where(QStringLiteral("id"), productId).destroy();
    });
    SqlRows &page = rows();
    page.erase(std::remove_if(page.begin(), page.end(), [&](const SqlRow &row) { return row.toInt(QStringLiteral("id")) == productId; }),
               page.end());
    // The total may be unknown before the first load, and it must not fall below zero.
    if (total() && *total() > 0)
        setTotal(*total() - 1);
    bumpTableKey();
}

// With idField and idValue the record being edited is left out, so an unchanged SKU does not clash
// with itself. That exception covers products only: a code held by a pack unit counts as taken
// even if the unit belongs to the same product.
bool ProductStore::isUnique(const QString &field, const QVariant &value, const QString &idField,
                            const QVariant &idValue) const
{
    QueryBuilder query = QueryBuilder::table(kProducts).where(field, value);
    if (!idField.isEmpty() && idValue.isValid() && !idValue.isNull())
        query.where(idField, QStringLiteral("!="), idValue);
    if (query.exists())
        return false;
    if (field == QLatin1String("sku") || field == QLatin1String("barcode"))
        return !QueryBuilder::table(QStringLiteral("product_units")).where(field, value).exists();
    return true;
}

// The shared FROM part of the count, the page ids and the full rows. Left joins keep products that
// have no category, brand or offer. A caller that names c, u, tr, b, w or ofr in its columns or
// conditions must ask for the matching joins, or the SQL refers to an unknown alias.
QueryBuilder ProductStore::listQuery(bool withOffers, bool withNames) const
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("products as p"));
    if (withNames)
        query.leftJoin(QStringLiteral("categories as c"), QStringLiteral("c.id"), QStringLiteral("="), QStringLiteral("p.category_id"))
        .leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .leftJoin(QStringLiteral("tax_rates as tr"), QStringLiteral("tr.id"), QStringLiteral("="), QStringLiteral("p.tax_rate_id"))
        .leftJoin(QStringLiteral("brands as b"), QStringLiteral("b.id"), QStringLiteral("="), QStringLiteral("p.brand_id"))
        .leftJoin(QStringLiteral("warranties as w"), QStringLiteral("w.id"), QStringLiteral("="), QStringLiteral("p.warranty_id"));
    if (withOffers)
        query.leftJoinSub(offers::activeProductOffersSql(), QStringLiteral("ofr.product_id"), QStringLiteral("="),
                          QStringLiteral("p.id"));
    // Joined whatever the flags are, so the total, the page ids and the full rows are drawn from
    // the same products.
    StockQuantities::joinBranchProducts(query);
    return query;
}

QueryBuilder ProductStore::baseQuery() const
{
    // Both sets of joins are needed, because the columns below name their aliases and
    // OFFER_COLUMNS is read from the offer join.
    QueryBuilder query = listQuery(true, true);
    QStringList columns{
        QStringLiteral("p.*"),
        QStringLiteral("c.name AS category_name"),
        QStringLiteral("u.name AS unit_name"),
        QStringLiteral("u.short_name AS unit_short_name"),
        QStringLiteral("tr.name AS tax_rate_name"),
        QStringLiteral("tr.rate AS tax_rate_value"),
        QStringLiteral("b.name AS brand_name"),
        QStringLiteral("w.name AS warranty_name"),
        QStringLiteral("w.duration_value AS warranty_duration_value"),
        QStringLiteral("w.duration_type AS warranty_duration_type"),
        // Only parents have children: the look-ups run for them alone (with table statistics
        // that count every top-level product under one parent_id, SQLite would scan instead).
        // The price range reads the children by id from the parent index: asked for their
        // prices directly, SQLite reckons the index no better than reading all products.
        QStringLiteral("(CASE WHEN p.product_type = 'variation' THEN (SELECT COUNT(*) FROM products ch WHERE ch.parent_id = p.id) "
                       "ELSE 0 END) AS variants_count"),
        QStringLiteral("(CASE WHEN p.product_type = 'variation' THEN (SELECT MIN(ch.sale_price) FROM products ch "
                       "WHERE ch.id IN (SELECT chi.id FROM products chi WHERE chi.parent_id = p.id)) END) AS variant_min_price"),
        QStringLiteral("(CASE WHEN p.product_type = 'variation' THEN (SELECT MAX(ch.sale_price) FROM products ch "
                       "WHERE ch.id IN (SELECT chi.id FROM products chi WHERE chi.parent_id = p.id)) END) AS variant_max_price"),
        QStringLiteral("(SELECT COUNT(*) FROM product_combo_items ci WHERE ci.combo_product_id = p.id) AS components_count"),
        QStringLiteral("(SELECT COUNT(*) FROM product_units pu WHERE pu.product_id = p.id) AS units_count"),
        StockQuantities::stockQuantitySql({}, {.alias = QStringLiteral("p"), .as = QStringLiteral("stock_quantity")}),
    };
    columns.append(offers::OFFER_COLUMNS);
    query.select(columns);
    return query;
}

// Keeps variants out of the list: they have a parent_id and show only through the figures of their
// parent. findWithJoins does not apply this, so a variant can still be read by its id.
void ProductStore::applyScope(QueryBuilder &query) const
{
    query.where(QStringLiteral("p.parent_id"), QStringLiteral("IS"), QVariant());
}

void ProductStore::applyFilters(QueryBuilder &query) const
{
    ListStore::applyFilters(query);
    // These names are both filter names and products columns, which is why the condition can be
    // built by putting p. in front.
    for (const QString &name : {QStringLiteral("product_type"), QStringLiteral("category_id"), QStringLiteral("unit_id"),
                                QStringLiteral("tax_rate_id"), QStringLiteral("brand_id"), QStringLiteral("warranty_id")}) {
        // Unset, null and empty text all mean no restriction, so a cleared choice box shows
        // everything again.
        const QVariant value = filter(name);
        if (value.isValid() && !value.isNull() && !value.toString().isEmpty())
            query.where(QStringLiteral("p.") + name, value);
    }
    // The left join leaves ofr.product_id null for a product without an offer. A value of 1
    // therefore asks for IS NOT NULL, and any other value, such as 0, for IS NULL. The query must
    // contain the offer join whenever this filter is set.
    const QVariant offer = filter(QStringLiteral("has_offer"));
    if (offer.isValid() && !offer.isNull() && !offer.toString().isEmpty())
        query.where(QStringLiteral("ofr.product_id"), offer.toInt() == 1 ? QStringLiteral("IS NOT") : QStringLiteral("IS"), QVariant());
}

// The new page is collected in local variables and stored at the end, so a query that throws
// leaves the previous rows and total in place.
void ProductStore::loadPage()
{
    // The total and the page's ids come from products alone (with the offer join only for the
    // offer filter): no filter reads the joined names, and the joins cost look-ups per product.
    const QVariant offer = filter(QStringLiteral("has_offer"));
    // Must be the same test as the one for has_offer in applyFilters. If they differ, the filter
    // names ofr in a query that does not join it.
    const bool countWithOffers = offer.isValid() && !offer.isNull() && !offer.toString().isEmpty();
    QueryBuilder lean = listQuery(countWithOffers, false);
    // The search's LIKE conditions stay: the trigram index only spares reading the products
    // that cannot match, so the rows are those of the plain scan.
    if (const QString keyword = search().trimmed(); !keyword.isEmpty())
        ProductTextSearch::narrow(lean, keyword);
    // The count and the page ids start as copies of one query and get the same scope and filters.
    // If they differed, the total would not fit the pages. Only the ids get an order and a limit.
    QueryBuilder counting = lean;
    applyScope(counting);
    applyFilters(counting);
    // The page's ids first from the lean query, then the full rows of those ids only: the
    // per-row stock, count and offer columns are never worked out for rows the page skips.
    QueryBuilder paging = lean;
    paging.select(QStringLiteral("p.id"));
    applyScope(paging);
    applyFilters(paging);
    applyOrder(paging);
    // Pages count from 1: page 3 with 20 rows per page skips (3 - 1) * 20 = 40 products.
    paging.limit(perPage()).offset((page() - 1) * perPage());
    QVariantList pageIds;
    for (const SqlRow &row : paging.get())
        pageIds.append(row.value(QStringLiteral("id")));
    SqlRows found;
    // A page beyond the end or a search without matches needs no second query, and the list simply
    // becomes empty.
    if (!pageIds.isEmpty()) {
        QueryBuilder query = baseQuery();
        query.whereIn(QStringLiteral("p.id"), pageIds);
        // The order is applied a second time because a condition on a set of ids does not return
        // rows in the order of that set.
        applyOrder(query);
        found = query.get();
    }
    const qint64 count = counting.count();
    // Runs before the rows are published and the signal is sent, so listeners already find the
    // tiers of the offers they show. It also has to read the rows before they are moved away.
    loadTiersFor(found);
    rows() = std::move(found);
    setTotal(count);
    emit dataChanged();
}

// Only offers whose type starts with "tiered" have tiers to fetch, so a page without them costs no
// query. Results are added to m_offerTiers by offer id, replacing an earlier entry for that offer
// and keeping those of others. This lets refreshRow and prependRow load one row's tiers without
// losing the rest of the page's.
void ProductStore::loadTiersFor(const SqlRows &found)
{
    QList<qint64> tiered;
    for (const SqlRow &row : found) {
        if (row.text(QStringLiteral("offer_type")).startsWith(QLatin1String("tiered")))
            tiered.append(row.toInt(QStringLiteral("offer_id")));
    }
    if (tiered.isEmpty())
        return;
    const QHash<qint64, offers::OfferTiers> tiers = offers::loadOfferTiers(tiered);
    for (auto it = tiers.cbegin(); it != tiers.cend(); ++it) {
        QVariantList list;
        for (const offers::OfferTier &tier : it.value())
            list.append(tier.toMap());
        m_offerTiers.insert(it.key(), list);
    }
}

// Uses the same query as the list, so the row can replace one on the page column for column. It
// applies neither the scope nor the current filters. The create and edit rights are accepted so
// that save can read back what it wrote for a user without the list right.
std::optional<SqlRow> ProductStore::findWithJoins(const QVariant &id) const
{
    // A row of the products list (refreshed after a write) or the record behind its details and form.
    StoreRights::requireAny({QStringLiteral("products.list"), QStringLiteral("products.view"), QStringLiteral("products.create"),
                             QStringLiteral("products.edit")});
    QueryBuilder query = baseQuery();
    const SqlRows found = query.where(QStringLiteral("p.id"), id).get();
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Because the filters are not applied again, a product edited out of the chosen category stays on
// the page until the next load. It is taken off only when the query finds no row for its id.
void ProductStore::refreshRow(qint64 id)
{
    SqlRows &page = rows();
    const auto at = std::find_if(page.begin(), page.end(), [&](const SqlRow &row) { return row.toInt(QStringLiteral("id")) == id; });
    if (at == page.end())
        return;
    const std::optional<SqlRow> row = findWithJoins(id);
    if (row) {
        // The tiers come first, so they are present when dataChanged makes listeners read the row.
        loadTiersFor({*row});
        *at = *row;
        emit dataChanged();
        return;
    }
    page.erase(at);
    bumpTableKey();
}

// The row is added without testing it against the active search or filters, and nothing is dropped
// from the end, so the page can briefly hold one row more than perPage.
void ProductStore::prependRow(qint64 id)
{
    const std::optional<SqlRow> row = findWithJoins(id);
    if (!row)
        return;
    loadTiersFor({*row});
    rows().prepend(*row);
    // An unknown total stays unknown: adding 1 to nothing would present a guess as a count.
    if (total())
        setTotal(*total() + 1);
    bumpTableKey();
}

// Units are listed by their sort value, with the id deciding between equal ones so that the order
// stays the same from one read to the next.
SqlRows ProductStore::loadProductUnits(qint64 productId)
{
    requireProductRecord();
    return QueryBuilder::table(QStringLiteral("product_units as pu"))
        .leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("pu.unit_id"))
        .select(QStringLiteral("pu.*"), QStringLiteral("u.name AS unit_name"), QStringLiteral("u.short_name AS unit_short_name"))
        .where(QStringLiteral("pu.product_id"), productId)
        .orderByAsc(QStringLiteral("pu.sort"))
        .orderByAsc(QStringLiteral("pu.id"))
        .get();
}

QVariantList ProductStore::loadProductModifierIds(qint64 productId)
{
    requireProductRecord();
    return ids(QueryBuilder::table(QStringLiteral("product_modifiers"))
                   .select(QStringLiteral("modifier_id"))
                   .where(QStringLiteral("product_id"), productId)
                   .orderByAsc()
                   .get(),
               QStringLiteral("modifier_id"));
}

QVariantList ProductStore::loadProductInstallmentPlanIds(qint64 productId)
{
    requireProductRecord();
    return ids(QueryBuilder::table(QStringLiteral("installment_plan_products"))
                   .select(QStringLiteral("plan_id"))
                   .where(QStringLiteral("product_id"), productId)
                   .orderByAsc()
                   .get(),
               QStringLiteral("plan_id"));
}

QVariantList ProductStore::loadProductBranchIds(qint64 productId)
{
    requireProductRecord();
    return ids(QueryBuilder::table(QStringLiteral("product_branches"))
                   .select(QStringLiteral("branch_id"))
                   .where(QStringLiteral("product_id"), productId)
                   .orderByAsc(QStringLiteral("branch_id"))
                   .get(),
               QStringLiteral("branch_id"));
}

// Takes every branch, active or not, unlike loadBranches, which offers only the active ones.
QVariantList ProductStore::defaultBranchIds()
{
    return ids(QueryBuilder::table(QStringLiteral("branches")).select(QStringLiteral("id")).orderByAsc().get(), QStringLiteral("id"));
}

// Uses two queries however many variants there are: one for the children, one for the attribute
// pairs of them all, which are then grouped by child in memory.
QList<QVariantMap> ProductStore::loadVariants(qint64 parentId)
{
    requireProductRecord();
    QueryBuilder query = QueryBuilder::table(QStringLiteral("products as p"));
    query.select(QStringLiteral("p.*"), StockQuantities::stockQuantityColumn({}))
        .where(QStringLiteral("p.parent_id"), parentId)
        .orderByAsc(QStringLiteral("p.id"));
    const SqlRows children = query.get();
    QVariantList childIds = ids(children, QStringLiteral("id"));
    QHash<qint64, QVariantList> attributes;
    // A product without children skips the attribute query and returns an empty list.
    if (!childIds.isEmpty()) {
        const SqlRows pairs = QueryBuilder::table(QStringLiteral("product_variant_attributes as pva"))
                                  .join(QStringLiteral("variation_attributes as va"), QStringLiteral("va.id"), QStringLiteral("="),
                                        QStringLiteral("pva.attribute_id"))
                                  .join(QStringLiteral("variation_attribute_values as vv"), QStringLiteral("vv.id"),
                                        QStringLiteral("="), QStringLiteral("pva.attribute_value_id"))
                                  .select(QStringLiteral("pva.product_id"), QStringLiteral("pva.attribute_id"),
                                          QStringLiteral("pva.attribute_value_id"), QStringLiteral("va.name AS attribute_name"),
                                          QStringLiteral("vv.value AS value_name"))
                                  .whereIn(QStringLiteral("pva.product_id"), childIds)
                                  .orderByAsc(QStringLiteral("pva.id"))
                                  .get();
        for (const SqlRow &pair : pairs) {
            QVariantMap entry = pair.toMap();
            // The child's id has served as the grouping key and is not part of the entry callers
            // expect.
            entry.remove(QStringLiteral("product_id"));
            attributes[pair.toInt(QStringLiteral("product_id"))].append(entry);
        }
    }
    QList<QVariantMap> variants;
    for (const SqlRow &child : children) {
        QVariantMap variant = child.toMap();
        // A child with no pairs gets an empty list, so the key is present in each variant.
        variant.insert(QStringLiteral("attributes"), attributes.value(child.toInt(QStringLiteral("id"))));
        variants.append(variant);
    }
    return variants;
}

// The quantity belongs to the combo, while name, SKU and prices are read from the component
// product. A changed component price therefore shows here at once.
SqlRows ProductStore::loadComboItems(qint64 comboId)
{
    requireProductRecord();
    return QueryBuilder::table(QStringLiteral("product_combo_items as ci"))
        .join(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("ci.component_product_id"))
        .select(QStringLiteral("ci.component_product_id"), QStringLiteral("ci.quantity"), QStringLiteral("p.name AS component_name"),
                QStringLiteral("p.sku AS component_sku"), QStringLiteral("p.sale_price AS component_sale_price"),
                QStringLiteral("p.cost_price AS component_cost_price"))
        .where(QStringLiteral("ci.combo_product_id"), comboId)
        .orderByAsc(QStringLiteral("ci.id"))
        .get();
}

SqlRows ProductStore::loadBranches() { return activeByName(QStringLiteral("branches")); }
// A category that has been switched off is missing from these choices, yet a product still linked
// to it keeps showing its name in the list, since listQuery joins without testing is_active.
SqlRows ProductStore::loadCategories() { return activeByName(QStringLiteral("categories")); }
SqlRows ProductStore::loadUnits() { return activeByName(QStringLiteral("units")); }
SqlRows ProductStore::loadTaxRates() { return activeByName(QStringLiteral("tax_rates")); }
SqlRows ProductStore::loadBrands() { return activeByName(QStringLiteral("brands")); }
SqlRows ProductStore::loadWarranties() { return activeByName(QStringLiteral("warranties")); }
SqlRows ProductStore::loadModifiers() { return activeByName(QStringLiteral("modifiers")); }

// The count is a subquery and not a join, so each plan stays one row and a plan without items
// reports 0.
SqlRows ProductStore::loadInstallmentPlans()
{
    return QueryBuilder::table(QStringLiteral("installment_plans as ip"))
        .select(QStringLiteral("ip.id"), QStringLiteral("ip.name"), QStringLiteral("ip.down_payment_percent"),
                QStringLiteral("ip.interest_percent"),
                QStringLiteral("(SELECT COUNT(*) FROM installment_plan_items it WHERE it.plan_id = ip.id) AS payments_count"))
        .where(QStringLiteral("ip.is_active"), 1)
        .orderByAsc(QStringLiteral("ip.name"))
        .get();
}

QList<QVariantMap> ProductStore::loadVariationAttributes()
{
    const SqlRows attributes = activeByName(QStringLiteral("variation_attributes"));
    QHash<qint64, QVariantList> values;
    // The values of all attributes are read in one query and grouped by attribute_id. Values of an
    // inactive attribute are grouped too but never picked up, because only active attributes are
    // walked below.
    for (const SqlRow &value : QueryBuilder::table(QStringLiteral("variation_attribute_values"))
                                   .where(QStringLiteral("is_active"), 1)
                                   .orderByAsc()
                                   .get())
        values[value.toInt(QStringLiteral("attribute_id"))].append(value.toMap());
    QList<QVariantMap> list;
    for (const SqlRow &attribute : attributes) {
        QVariantMap entry = attribute.toMap();
        entry.insert(QStringLiteral("values"), values.value(attribute.toInt(QStringLiteral("id"))));
        list.append(entry);
    }
    return list;
}

// Restricting the type to single keeps combos and variation parents out of the choices, so a combo
// is not offered as part of another combo. The excluded id keeps the product being edited from
// being offered as its own component.
SqlRows ProductStore::loadComponentProducts(const std::optional<qint64> &excludeId)
{
    // The combo section of the product form (the till's "new product" included, under its right).
    StoreRights::requireAny({QStringLiteral("products.create"), QStringLiteral("products.edit")});
    QueryBuilder query = QueryBuilder::table(QStringLiteral("products as p"));
    query.leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .select(QStringLiteral("p.id"), QStringLiteral("p.name"), QStringLiteral("p.sku"), QStringLiteral("p.barcode"),
                QStringLiteral("p.sale_price"), QStringLiteral("p.cost_price"), QStringLiteral("u.short_name AS unit_short_name"))
        .where(QStringLiteral("p.is_active"), 1)
        .where(QStringLiteral("p.product_type"), QStringLiteral("single"));
    if (excludeId)
        query.where(QStringLiteral("p.id"), QStringLiteral("!="), *excludeId);
    StockQuantities::joinBranchProducts(query);
    return query.orderByAsc(QStringLiteral("p.name")).get();
}

// The name is trimmed before it is tested and stored, so a name of spaces only is refused and "
// Size " is stored as "Size".
QVariantMap ProductStore::createAttribute(const QString &name)
{
    requirePermission(QStringLiteral("variation_attributes.create"));
    const QString now = stamp::nowLocal();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw errorWithValues(tr_key("validate.required"), {{QStringLiteral("field"), messageValue(tr_key("Name"))}},
                              QStringLiteral("VALIDATION"));
    const qint64 id = QueryBuilder::table(QStringLiteral("variation_attributes"))
                          .insert({{QStringLiteral("name"), trimmed},
                                   {QStringLiteral("is_active"), 1},
                                   {QStringLiteral("created_at"), now},
                                   {QStringLiteral("updated_at"), now}})
                          .lastInsertId;
    // Built from the values just written instead of being read back. The empty values list gives
    // it the same key as the entries of loadVariationAttributes, so the form can add it to its
    // list directly.
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), trimmed}, {QStringLiteral("is_active"), 1},
            {QStringLiteral("values"), QVariantList{}}};
}

// The create right is tested quietly first, and only a user without it reaches the check that
// throws. Either right is therefore enough, as adding a value can be seen as editing its
// attribute.
QVariantMap ProductStore::createAttributeValue(qint64 attributeId, const QString &value)
{
    if (!m_session.auth().hasPermission(QStringLiteral("variation_attributes.create")))
        requirePermission(QStringLiteral("variation_attributes.edit"));
    const QString now = stamp::nowLocal();
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        throw errorWithValues(tr_key("validate.required"), {{QStringLiteral("field"), messageValue(tr_key("Name"))}},
                              QStringLiteral("VALIDATION"));
    const qint64 id = QueryBuilder::table(QStringLiteral("variation_attribute_values"))
                          .insert({{QStringLiteral("attribute_id"), attributeId},
                                   {QStringLiteral("value"), trimmed},
                                   {QStringLiteral("is_active"), 1},
                                   {QStringLiteral("created_at"), now},
                                   {QStringLiteral("updated_at"), now}})
                          .lastInsertId;
    return {{QStringLiteral("id"), id}, {QStringLiteral("attribute_id"), attributeId}, {QStringLiteral("value"), trimmed},
            {QStringLiteral("is_active"), 1}};
}
