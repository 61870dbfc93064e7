/*
 * Narrows a product search in two queries: a capped count of the index's hits decides whether the
 * index pays off, and only then is the same match joined to the caller's query, which stays
 * untouched whenever narrow returns false.
 */
#include "app/catalog/ProductTextSearch.h"

#include "app/data/DbDriver.h"
#include "app/data/QueuedConnection.h"
#include "app/data/SqlNames.h"

bool ProductTextSearch::indexable(const QString &term)
{
    // A surrogate pair is counted once, by its high half: two emoji are four UTF-16 units but two
    // points, which is too short.
    qsizetype points = 0;
    for (qsizetype i = 0; i < term.size() && points < 3; ++i)
        if (!term.at(i).isLowSurrogate())
            ++points;
    return points >= 3;
}

QString ProductTextSearch::phrase(const QString &term)
{
    QString quoted = term;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool ProductTextSearch::narrow(QueryBuilder &query, const QString &term, const QString &alias)
{
    if (dbDialect() != SqlDialect::Sqlite || !indexable(term))
        return false;
    sqlnames::requireColumn(alias + QStringLiteral(".id"));
    const QString match = phrase(term);
    // Stops reading at the first candidate past the limit: a common piece of text is
    // answered by the scan without the index walking all its rows first.
    const SqlRows counted = QueryBuilder::open()->select(
        QStringLiteral("SELECT COUNT(*) FROM (SELECT rowid FROM fts_products WHERE fts_products MATCH ? LIMIT %1)")
            .arg(MaxCandidates + 1),
        {match});
    // With MaxCandidates at 20000 the count stops at 20001, which already means too many.
    if (counted.isEmpty() || counted.first().toInt(0) > MaxCandidates)
        return false;
    query.joinSub({QStringLiteral("(SELECT rowid AS id FROM fts_products WHERE fts_products MATCH ?) fts_match"), {match}},
                  QStringLiteral("fts_match.id"), QStringLiteral("="), alias + QStringLiteral(".id"));
    return true;
}
