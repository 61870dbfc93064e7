/*
 * Builds the SQL behind the WhatsApp message log. ListStore holds the search text and filter
 * values; this class supplies the joined base query, the branch restriction and the conditions,
 * made from the settings and filters as they stand when the query is built.
 */
#include "app/whatsapp/WhatsappLogStore.h"

#include "app/rules/Formatting.h"
#include "app/shell/BranchStore.h"
#include "app/shell/SettingStore.h"

namespace {

ListStore::Options logOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("whatsapp.list");
    options.table = QStringLiteral("whatsapp_messages as w");
    options.searchColumns = {};
    options.nameColumn = QStringLiteral("phone");
    return options;
}

} // namespace

WhatsappLogStore::WhatsappLogStore(const SettingStore &settings, const BranchStore &branches, QObject *parent)
    : ListStore(logOptions(), parent), m_settings(settings), m_branches(branches)
{
    // A null status reads as empty text in applyFilters, which then adds no status condition.
    setFilter(QStringLiteral("status"), QVariant());
}

QueryBuilder WhatsappLogStore::baseQuery() const
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("whatsapp_messages as w"));
    // Left joins keep a message whose sale, contact or branch row is gone; its joined columns are
    // then null.
    query.leftJoin(QStringLiteral("sales as s"), QStringLiteral("s.id"), QStringLiteral("="), QStringLiteral("w.sale_id"))
        .leftJoin(QStringLiteral("contacts as c"), QStringLiteral("c.id"), QStringLiteral("="), QStringLiteral("w.contact_id"))
        .leftJoin(QStringLiteral("branches as b"), QStringLiteral("b.id"), QStringLiteral("="), QStringLiteral("w.branch_id"))
        .select(QStringLiteral("w.*"), QStringLiteral("s.invoice_number AS invoice_number"),
                QStringLiteral("s.grand_total AS grand_total"), QStringLiteral("c.name AS customer_name"),
                QStringLiteral("c.business_name AS customer_business_name"), QStringLiteral("b.name AS branch_name"));
    return query;
}

void WhatsappLogStore::applyScope(QueryBuilder &query) const
{
    if (m_settings.allowBranches())
        query.where(QStringLiteral("w.branch_id"), m_branches.currentBranchId());
}

void WhatsappLogStore::applyFilters(QueryBuilder &query) const
{
    const QString keyword = search().trimmed();
    if (!keyword.isEmpty()) {
        // Grouped so that the OR terms stay together; outside a group they would bypass the
        // branch, status and date conditions.
        query.group([&](QueryBuilder &group) {
            // The invoice number has to match exactly, while names and phone match by LIKE.
            group.where(QStringLiteral("s.invoice_number"), keyword)
                .orLike(QStringLiteral("c.name"), keyword)
                .orLike(QStringLiteral("c.business_name"), keyword)
                .orLike(QStringLiteral("w.phone"), keyword);
        });
    }
    const QString status = filter(QStringLiteral("status")).toString();
    if (!status.isEmpty())
        query.where(QStringLiteral("w.status"), status);
    if (const auto range = dateRangeFilter(filter(QStringLiteral("date_range")).toList())) {
        // Both ends belong to the range.
        query.where(QStringLiteral("w.created_at"), QStringLiteral(">="), range->from);
        query.where(QStringLiteral("w.created_at"), QStringLiteral("<="), range->to);
    }
}
