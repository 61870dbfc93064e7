#include "app/catalog/FifoCostTracker.h"

#include "app/catalog/FifoCosting.h"
#include "app/catalog/StockBranch.h"
#include "app/data/DbDriver.h"
#include "app/data/QueryBuilder.h"

#include <algorithm>
#include <cmath>

FifoCostTracker::FifoCostTracker(const QVariant &branch)
    : m_branch(StockBranch::idOrActive(StockBranch::isAll(branch) ? QVariant() : branch))
{
}

FifoCostTracker::Entry &FifoCostTracker::entry(qint64 productId)
{
    auto found = m_entries.find(productId);
    if (found == m_entries.end())
        found = m_entries.emplace(productId, load(productId)).first;
    return found->second;
}

namespace {

// Rows for the server walk's first page: every receipt (and the end of the list) when on
// hand needs them all, else those that on hand needs at their average size and a quarter
// more; never under the usual page. A short guess only costs further pages.
qint64 firstLayerPage(double onHand, qint64 receipts, double received)
{
    if (receipts <= 0 || !(received > 0))
        return FifoCosting::LAYER_PAGE_SIZE;
    const double needed = onHand >= received ? double(receipts) : std::ceil(onHand / received * double(receipts) * 1.25);
    return std::max<qint64>(FifoCosting::LAYER_PAGE_SIZE, qint64(std::min(needed, double(receipts))) + 1);
}

} // namespace

FifoCostTracker::Entry FifoCostTracker::load(qint64 productId) const
{
    Entry entry;
    // On hand along the (branch, product, type, quantity) index. SQLite sums the signed
    // quantity faster; a server reads the sums by type faster than it tests each row's type,
    // and their count and quantity size its first page of the walk.
    const bool server = dbDialect() != SqlDialect::Sqlite;
    double onHand = 0;
    qint64 receiptCount = 0;
    double received = 0;
    QueryBuilder held = QueryBuilder::table(QStringLiteral("stock_movements"));
    held.where(QStringLiteral("branch_id"), m_branch).where(QStringLiteral("product_id"), productId);
    if (!server) {
        const SqlRows sum = held.select(QStringLiteral("COALESCE(SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity "
                                                       "END), 0) AS qty"))
                                .get();
        onHand = sum.isEmpty() ? 0.0 : FifoCosting::finiteOr(sum.first().value("qty"), 0);
    } else {
        held.select(QStringLiteral("type = 'in' AS incoming"), QStringLiteral("SUM(quantity) AS qty"), QStringLiteral("COUNT(*) AS n"))
            .groupBy(QStringLiteral("type"));
        for (const SqlRow &row : held.get()) {
            const double qty = FifoCosting::finiteOr(row.value(1), 0);
            if (row.toInt(0) == 1) {
                receiptCount += row.toInt(2);
                received += qty;
                onHand += qty;
            } else {
                onHand -= qty;
            }
        }
    }
    onHand = std::max(0.0, onHand);

    const SqlRows product =
        QueryBuilder::table(QStringLiteral("products")).select(QStringLiteral("cost_price")).findById(productId);
    entry.fallback = product.isEmpty() ? 0.0 : FifoCosting::finiteOr(product.first().value("cost_price"), 0);

    // Newest receipts first, until they cover what is on hand: older ones count as sold.
    // Receipts without a time come last, as the newest-first order puts them on both engines.
    double covered = 0;
    bool done = false;
    std::vector<Layer> newestFirst;
    const auto add = [&](const SqlCursorRow &row) { // columns: quantity, unit cost
        const double cost = FifoCosting::finiteOr(row.value(1), 0);
        if (!entry.last)
            entry.last = cost;
        if (covered >= onHand) {
            done = true;
            return false;
        }
        const double qty = FifoCosting::finiteOr(row.value(0), 0);
        if (qty > 0) {
            newestFirst.push_back({qty, cost});
            covered += qty;
        }
        return true;
    };
    const QString receipts = QStringLiteral("SELECT quantity, unit_cost, id FROM stock_movements WHERE branch_id = ? "
                                            "AND product_id = ? AND type = 'in'");
    if (!server) {
        // SQLite steps a statement only as far as it is read: one statement along the
        // (branch, product, type, time) index serves the walk and stops where it does.
        QueryBuilder::open()->selectEach(receipts + QStringLiteral(" ORDER BY occurred_at DESC, id DESC"),
                                         SqlValues{m_branch, productId}, add);
    } else {
        // A server sends its whole result, so there the walk goes in pages that follow on
        // from the last receipt read (its time and id) along the same index, growing after
        // the first: a staple's long walk takes a few statements. The first page holds as many
        // receipts as on hand likely needs (see firstLayerPage). The receipts are read, and the
        // walk stops, exactly where 200-row pages would.
        bool dated = true;
        qint64 pageSize = firstLayerPage(onHand, receiptCount, received);
        QVariant lastId, lastTime; // the page's last receipt
        for (;;) { // the first page is read even with nothing on hand: it names the newest cost
            SqlValues values{m_branch, productId};
            QString sql = receipts + (dated ? QStringLiteral(" AND occurred_at IS NOT NULL")
                                            : QStringLiteral(" AND occurred_at IS NULL"));
            if (lastId.isValid() && dated) {
                sql += QStringLiteral(" AND occurred_at <= ? AND (occurred_at < ? OR id < ?)"); // a range on the index
                values << lastTime << lastTime << lastId;
            } else if (lastId.isValid()) {
                sql += QStringLiteral(" AND id < ?");
                values << lastId;
            }
            sql += dated ? QStringLiteral(" ORDER BY occurred_at DESC, id DESC") : QStringLiteral(" ORDER BY id DESC");
            qint64 read = 0;
            QueryBuilder::open()->selectEach(sql + QStringLiteral(" LIMIT %1").arg(pageSize), values,
                                             [&](const SqlCursorRow &row) {
                                                 if (!add(row))
                                                     return false;
                                                 if (++read == pageSize)
                                                     lastId = row.value(2);
                                                 return true;
                                             });
            if (done || covered >= onHand)
                break;
            if (read < pageSize) {
                if (!dated)
                    break;
                dated = false; // on to the receipts without a time
                lastId.clear();
                continue;
            }
            if (dated) {
                const SqlRows last = QueryBuilder::table(QStringLiteral("stock_movements"))
                                         .select(QStringLiteral("occurred_at"))
                                         .findById(lastId);
                lastTime = last.isEmpty() ? QVariant() : last.first().value("occurred_at");
            }
            pageSize = std::min<qint64>(pageSize * 4, FifoCosting::LAYER_PAGE_SIZE * 64);
        }
    }
    entry.queue.assign(newestFirst.rbegin(), newestFirst.rend());
    if (covered > onHand && !entry.queue.empty())
        entry.queue.front().qty -= covered - onHand;
    return entry;
}

double FifoCostTracker::shortfallCost(const Entry &entry) const
{
    return entry.last ? *entry.last : entry.fallback;
}

double FifoCostTracker::unitCost(qint64 productId)
{
    Entry &e = entry(productId);
    for (std::size_t i = e.head; i < e.queue.size(); ++i) {
        if (e.queue[i].qty > FifoCosting::COST_EPSILON)
            return e.queue[i].cost;
    }
    return shortfallCost(e);
}

double FifoCostTracker::take(qint64 productId, double quantity)
{
    if (!std::isfinite(quantity) || quantity <= 0)
        return 0;
    Entry &e = entry(productId);
    double cost = 0;
    double left = quantity;
    while (e.head < e.queue.size() && left > FifoCosting::COST_EPSILON) {
        Layer &layer = e.queue[e.head];
        if (layer.qty <= FifoCosting::COST_EPSILON) {
            ++e.head; // spent layers never hold stock again within this tracker
            continue;
        }
        const double taken = std::min(left, layer.qty);
        cost += taken * layer.cost;
        layer.qty -= taken;
        left -= taken;
    }
    if (left > FifoCosting::COST_EPSILON)
        cost += left * shortfallCost(e);
    return cost;
}
