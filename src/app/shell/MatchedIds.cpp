/*
 * Collects the ids a query matches, or returns none when there are too many.
 */
#include "app/shell/MatchedIds.h"

std::optional<QVariantList> MatchedIds::upTo(QueryBuilder query, int limit, const QString &column)
{
    QVariantList ids;
    // One row beyond the limit is requested: with a limit of 100, a 101st id proves the overflow
    // without reading further.
    query.select(column).limit(qint64(limit) + 1).each([&](const SqlCursorRow &row) {
        ids.append(row.value(0));
        return true;
    });
    if (ids.size() > limit)
        return std::nullopt;
    return ids;
}
