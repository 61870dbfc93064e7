#include "app/catalog/StockMovementStore.h"

#include "app/catalog/FifoCostTracker.h"
#include "app/catalog/FifoCosting.h"
#include "app/catalog/StockLedger.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/rules/DateRule.h"
#include "app/rules/FigureRule.h"
#include "app/shell/MatchedIds.h"
#include "app/shell/StoreRights.h"
#include "app/rules/StoredText.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

namespace {

ListStore::Options movementListOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("stock_movements.list");
    options.table = QStringLiteral("stock_movements as s");
    options.searchColumns = {QStringLiteral("p.name"), QStringLiteral("p.sku"), QStringLiteral("p.barcode"),
                             QStringLiteral("s.reference"), QStringLiteral("s.reason")};
    options.nameColumn = QStringLiteral("p.name");
    options.dateColumn = QStringLiteral("occurred_at");
    options.hasCodeSearch = true;
    return options;
}

QVariant dateOrNull(const QString &date)
{
    const QString trimmed = date.trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

} // namespace

StockMovementStore::StockMovementStore(PageSession &session, QObject *parent)
    : ListStore(movementListOptions(), parent), m_session(session)
{
    setFilter(QStringLiteral("product_id"), QVariant());
    setFilter(QStringLiteral("type"), QVariant());
}

QueryBuilder StockMovementStore::baseQuery() const
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("stock_movements as s"));
    query.leftJoin(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("s.product_id"))
        .leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .select(QStringLiteral("s.*"), QStringLiteral("p.name AS product_name"), QStringLiteral("p.sku AS product_sku"),
                QStringLiteral("u.short_name AS unit_short_name"), QStringLiteral("u.name AS unit_name"));
    return query;
}

void StockMovementStore::applyScope(QueryBuilder &query) const
{
    if (const std::optional<qint64> branch = m_session.branches().scopedBranchId())
        query.where(QStringLiteral("s.branch_id"), *branch);
}

void StockMovementStore::applySearch(QueryBuilder &query, const QString &keyword) const
{
    if (!m_matchedProducts) {
        ListStore::applySearch(query, keyword);
        return;
    }
    // The product's texts match through the products' ids, which the ledger's indexes find,
    // instead of through the product joined to every movement.
    query.group([&](QueryBuilder &group) {
        group.whereIn(QStringLiteral("s.product_id"), *m_matchedProducts)
            .orLike(QStringLiteral("s.reference"), keyword)
            .orLike(QStringLiteral("s.reason"), keyword);
    });
}

void StockMovementStore::applyFilters(QueryBuilder &query) const
{
    applyFilters(query, filter(QStringLiteral("type")));
}

void StockMovementStore::applyFilters(QueryBuilder &query, const QVariant &type) const
{
    ListStore::applyFilters(query);
    const QVariant product = filter(QStringLiteral("product_id"));
    if (!product.isNull() && product.isValid())
        query.where(QStringLiteral("s.product_id"), product);
    if (!type.isNull() && type.isValid() && !type.toString().isEmpty())
        query.where(QStringLiteral("s.type"), type.toString());
}

void StockMovementStore::loadPage()
{
    const QString keyword = search().trimmed();
    m_matchedProducts.reset();
    if (!keyword.isEmpty()) {
        QueryBuilder products = QueryBuilder::table(QStringLiteral("products"));
        products.group([&](QueryBuilder &group) {
            group.like(QStringLiteral("name"), keyword).orLike(QStringLiteral("sku"), keyword).orLike(QStringLiteral("barcode"), keyword);
        });
        m_matchedProducts = MatchedIds::upTo(products, MatchedProductsLimit);
    }
    const qint64 first = (page() - 1) * perPage();
    SqlRows fresh;
    qint64 total = 0;
    if (!keyword.isEmpty()) {
        // Only the ledger's own columns decide which movements match: the page's joins find
        // each row's product and unit by id, so they never change which or how many rows
        // there are.
        QueryBuilder ledger = ledgerOf(filter(QStringLiteral("type")));
        if (!m_matchedProducts)
            ledger.leftJoin(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("s.product_id"));
        // A keyword is matched by reading the ledger once in the list's order (the order
        // indexes hold the searched columns): the ids of the page and the count in one
        // pass, where a page and a count statement would each read it all.
        QueryBuilder walk = ledger;
        walk.select(QStringLiteral("s.id"));
        applyOrder(walk);
        QVariantList ids;
        walk.each([&](const SqlCursorRow &row) {
            if (total >= first && total < first + perPage())
                ids.append(row.value(0));
            ++total;
            return true;
        });
        if (!ids.isEmpty()) {
            QueryBuilder rowsOf = baseQuery();
            rowsOf.whereIn(QStringLiteral("s.id"), ids);
            applyOrder(rowsOf);
            fresh = rowsOf.get();
        }
    } else {
        QueryBuilder rowsOf = baseQuery();
        applyScope(rowsOf);
        applyFilters(rowsOf);
        // One product's movements are few: they are found by the product and sorted, rather
        // than the branch's whole order walked for them.
        if (!filter(QStringLiteral("product_id")).isNull())
            rowsOf.withoutIndex(QStringLiteral("s.branch_id"));
        applyOrder(rowsOf);
        fresh = rowsOf.limit(perPage()).offset(first).get();
        total = countOf();
    }
    m_matchedProducts.reset();
    rows() = std::move(fresh);
    setTotal(total);
    emit dataChanged();
}

QueryBuilder StockMovementStore::ledgerOf(const QVariant &type) const
{
    QueryBuilder ledger = QueryBuilder::table(QStringLiteral("stock_movements as s"));
    applyScope(ledger);
    applyFilters(ledger, type);
    return ledger;
}

QString StockMovementStore::countKey(const QVariant &type) const
{
    const std::optional<qint64> branch = m_session.branches().scopedBranchId();
    QString key = branch ? QString::number(*branch) : QStringLiteral("*");
    QVariantMap kept = filters();
    kept.insert(QStringLiteral("type"), type.isValid() && !type.toString().isEmpty() ? type : QVariant());
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        key += QLatin1Char('|') + it.key() + QLatin1Char('=');
        const QVariantList values = it.value().typeId() == QMetaType::QVariantList ? it.value().toList() : QVariantList{it.value()};
        for (const QVariant &value : values)
            key += (value.isNull() ? QStringLiteral("~") : value.toString()) + QLatin1Char(';');
    }
    return key;
}

qint64 StockMovementStore::countOf()
{
    // Turning pages keeps the filters: a count is read again only when they change to ones
    // not counted yet, when the ledger has gained rows since (its newest id moves), or after
    // a write of this list.
    const QVariant newest = QueryBuilder::table(QStringLiteral("stock_movements")).max(QStringLiteral("id"));
    if (!m_counted || m_counted->newest != newest || m_counted->tableKey != tableKey() ||
        m_counted->totals.size() >= KeptCountsLimit)
        m_counted = CountsKept{newest, tableKey(), {}};
    QHash<QString, qint64> &totals = m_counted->totals;
    const QVariant type = filter(QStringLiteral("type"));
    const QString key = countKey(type);
    if (const auto kept = totals.constFind(key); kept != totals.constEnd())
        return *kept;
    const auto keptOf = [&totals](const QString &of) -> std::optional<qint64> {
        const auto found = totals.constFind(of);
        return found == totals.constEnd() ? std::nullopt : std::optional<qint64>(*found);
    };
    // Every movement goes in or out, so one direction's count is the whole count less the
    // other's. Once the whole count is known, "out" (a shop's sales: most of its ledger) is
    // taken from the "in" rows, which are few, and either from the other when that is known.
    const QString direction = type.toString();
    const QString other = direction == QLatin1String("in") ? QStringLiteral("out") : QStringLiteral("in");
    const std::optional<qint64> whole = keptOf(countKey(QVariant()));
    std::optional<qint64> total;
    if (direction.isEmpty()) {
        const std::optional<qint64> in = keptOf(countKey(QStringLiteral("in")));
        const std::optional<qint64> out = keptOf(countKey(QStringLiteral("out")));
        if (in && out)
            total = *in + *out;
    } else if (whole && (direction == QLatin1String("in") || direction == QLatin1String("out"))) {
        std::optional<qint64> others = keptOf(countKey(other));
        if (!others && direction == QLatin1String("out"))
            others = totals[countKey(other)] = ledgerOf(other).count();
        if (others)
            total = *whole - *others;
    }
    if (!total)
        total = ledgerOf(type).count();
    totals.insert(key, *total);
    return *total;
}

void StockMovementStore::applyOrder(QueryBuilder &query) const
{
    query.orderByDesc(QStringLiteral("s.occurred_at")).orderByDesc(QStringLiteral("s.id"));
}

void StockMovementStore::requirePermission(const char *permission) const
{
    if (!m_session.auth().hasPermission(QLatin1String(permission)))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

bool StockMovementStore::writtenByDocument(const SqlRow &movement)
{
    return !movement.text(QStringLiteral("source_type")).trimmed().isEmpty();
}

SqlRow StockMovementStore::findWithJoins(const QVariant &id) const
{
    // One record of the page: its list, its details, or the form that wrote it.
    StoreRights::requireAny({QStringLiteral("stock_movements.list"), QStringLiteral("stock_movements.view"), QStringLiteral("stock_movements.create"),
                             QStringLiteral("stock_movements.edit")});
    QueryBuilder query = baseQuery();
    const SqlRows rows = query.where(QStringLiteral("s.id"), id).first();
    return rows.isEmpty() ? SqlRow() : rows.first();
}

double StockMovementStore::unitCostFor(qint64 productId, const QString &type, double quantity,
                                       const QVariant &branch) const
{
    FifoCostTracker tracker(branch);
    if (type == QLatin1String("out"))
        return quantity > 0 ? FifoCosting::round4(tracker.take(productId, quantity) / quantity) : 0.0;
    return FifoCosting::round4(tracker.unitCost(productId));
}

void StockMovementStore::createOrUpdate(const StockMovementForm &form, const std::optional<SqlRow> &movement)
{
    const bool editing = movement.has_value();
    requirePermission(editing ? "stock_movements.edit" : "stock_movements.create");

    const qint64 productId = form.productId.toLongLong();
    if (productId <= 0)
        throw AppError(QStringLiteral("Product is required."), QStringLiteral("VALIDATION"));
    if (form.type != QLatin1String("in") && form.type != QLatin1String("out"))
        throw AppError(QStringLiteral("Type is required."), QStringLiteral("VALIDATION"));
    // A ledger row of nothing, or of a negative quantity that would reverse its direction,
    // is refused rather than stored.
    const double quantity = FifoCosting::finiteOr(form.quantity, 0);
    if (!(quantity > 0))
        throw AppError(QStringLiteral("Quantity must be a number greater than zero."), QStringLiteral("VALIDATION"));

    FigureRule::quantity().require(t(QStringLiteral("Quantity")), quantity);
    storedtext::requireFits(t(QStringLiteral("Reason")), form.reason, storedtext::LABEL_LENGTH);
    storedtext::requireFits(t(QStringLiteral("Reference")), form.reference, storedtext::LABEL_LENGTH);
    // Dates that are given must be real days: "9999-99-99" is refused, not stored.
    const QString occurredAt = DateRule::requireDateTime(t(QStringLiteral("Occurred At")), form.occurredAt, stamp::nowLocal());
    const QString packingDate = DateRule::requireDay(t(QStringLiteral("Packing Date")), form.packingDate, {});
    const QString expiryDate = DateRule::requireDay(t(QStringLiteral("Expiry Date")), form.expiryDate, {});

    StockMovement entry;
    entry.productId = productId;
    entry.quantity = form.type == QLatin1String("out") ? -quantity : quantity;
    entry.reason = form.reason;
    entry.reference = form.reference;
    entry.notes = form.notes.left(NotesMaxLength);
    entry.occurredAt = occurredAt;
    // Dates are kept only for products that track expiry, while the shop does.
    if (tracksExpiry(productId)) {
        entry.packingDate = dateOrNull(packingDate);
        entry.expiryDate = dateOrNull(expiryDate);
    }

    if (editing) {
        const SqlRow &row = *movement;
        // The tracker of an edit sees the edited row as it still stands in the ledger.
        const bool recost =
            row.toInt(QStringLiteral("product_id")) != productId || row.text(QStringLiteral("type")) != form.type;
        if (recost)
            entry.unitCost = unitCostFor(productId, form.type, quantity, row.value(QStringLiteral("branch_id")));
        const QVariant id = row.value(QStringLiteral("id"));
        stockledger::rewrite(id, entry, recost);
        m_counted.reset();
        replaceCachedRow(id);
        return;
    }
    const qint64 branch = m_session.branches().currentBranchId();
    entry.branchId = branch;
    entry.unitCost = unitCostFor(productId, form.type, quantity, branch);
    const qint64 id = stockledger::writeEntry(entry);
    m_counted.reset();
    const SqlRow written = findWithJoins(id);
    if (written.size() > 0)
        rows().prepend(written);
    bumpTableKey();
}

bool StockMovementStore::tracksExpiry(qint64 productId) const
{
    if (!m_session.settings().allowExpiry())
        return false;
    const SqlRows rows = QueryBuilder::table(QStringLiteral("products"))
                             .select(QStringLiteral("allow_expiry"))
                             .findById(productId);
    return !rows.isEmpty() && rows.first().toInt(QStringLiteral("allow_expiry")) == 1;
}

void StockMovementStore::destroy(const QVariant &id)
{
    requirePermission("stock_movements.delete");
    m_counted.reset();
    stockledger::removeEntry(id);
    forgetRow(id);
}
