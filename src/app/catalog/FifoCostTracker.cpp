#include "app/catalog/FifoCostTracker.h"

#include "app/catalog/FifoCosting.h"
#include "app/catalog/StockBranch.h"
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

FifoCostTracker::Entry FifoCostTracker::load(qint64 productId) const
{
    Entry entry;
    const SqlRows held = QueryBuilder::table(QStringLiteral("stock_movements"))
                             .select(QStringLiteral("COALESCE(SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity "
                                                    "END), 0) AS qty"))
                             .where(QStringLiteral("branch_id"), m_branch)
                             .where(QStringLiteral("product_id"), productId)
                             .get();
    const double onHand = std::max(0.0, held.isEmpty() ? 0.0 : FifoCosting::finiteOr(held.first().value("qty"), 0));

    const SqlRows product =
        QueryBuilder::table(QStringLiteral("products")).select(QStringLiteral("cost_price")).findById(productId);
    entry.fallback = product.isEmpty() ? 0.0 : FifoCosting::finiteOr(product.first().value("cost_price"), 0);

    // Newest receipts first, until they cover what is on hand: older ones count as sold. Each
    // page follows on from the last receipt read (its time and id) along the (branch,
    // product, type, time) index, so it reads only its own rows however long the history.
    // Receipts without a time come last, as the newest-first order puts them.
    double covered = 0;
    std::vector<Layer> newestFirst;
    const QString head = QStringLiteral(
        "SELECT id, occurred_at, quantity, unit_cost FROM stock_movements WHERE branch_id = ? AND product_id = ? "
        "AND type = 'in' AND occurred_at IS ");
    const QString limit = QStringLiteral(" LIMIT %1").arg(FifoCosting::LAYER_PAGE_SIZE);
    bool dated = true;
    std::optional<SqlRow> last; // the last receipt read
    for (;;) {
        SqlValues values{m_branch, productId};
        QString sql = head + (dated ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"));
        if (last && dated) {
            sql += QStringLiteral(" AND occurred_at <= ? AND (occurred_at < ? OR id < ?)"); // a range on the index
            values << last->value("occurred_at") << last->value("occurred_at") << last->value("id");
        } else if (last) {
            sql += QStringLiteral(" AND id < ?");
            values << last->value("id");
        }
        sql += dated ? QStringLiteral(" ORDER BY occurred_at DESC, id DESC") : QStringLiteral(" ORDER BY id DESC");
        const SqlRows page = QueryBuilder::open()->select(sql + limit, values);
        bool done = false;
        for (const SqlRow &row : page) {
            const double cost = FifoCosting::finiteOr(row.value("unit_cost"), 0);
            if (!entry.last)
                entry.last = cost;
            if (covered >= onHand) {
                done = true;
                break;
            }
            const double qty = FifoCosting::finiteOr(row.value("quantity"), 0);
            if (qty > 0) {
                newestFirst.push_back({qty, cost});
                covered += qty;
            }
        }
        if (done || covered >= onHand)
            break;
        if (page.size() < FifoCosting::LAYER_PAGE_SIZE) {
            if (!dated)
                break;
            dated = false; // on to the receipts without a time
            last.reset();
            continue;
        }
        last = page.last();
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
