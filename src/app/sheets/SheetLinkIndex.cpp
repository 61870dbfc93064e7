/*
 * Holds the names and ids of one lookup table in memory, with rates for tax_rates, so that
 * resolving a link cell needs no query. The constructor reads the table once, and create() adds to
 * both database and memory, letting later rows find what earlier ones created.
 */
#include "app/sheets/SheetLinkIndex.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/sheets/SheetText.h"

namespace {

const QStringList &linkTables()
{
    static const QStringList tables{"categories", "units", "tax_rates", "brands", "warranties"};
    return tables;
}

} // namespace

SheetLinkIndex::SheetLinkIndex(const QString &table) : m_table(table), m_hasRate(table == QLatin1String("tax_rates"))
{
    // Only these fixed table names may reach the query builder.
    if (!linkTables().contains(table))
        throw AppError(QStringLiteral("Unknown link table: ") + table, QStringLiteral("UNKNOWN_LINK_TABLE"));
    QueryBuilder query = QueryBuilder::table(table);
    query.select(m_hasRate ? QStringList{"id", "name", "rate"} : QStringList{"id", "name"}).orderByAsc("id");
    // Read by ascending id, so of two names that normalise alike the higher id wins: "Box" as 3
    // and 7 resolves to 7.
    for (const SqlRow &row : query.get()) {
        const qint64 id = row.value("id").toLongLong();
        m_byName.insert(SheetText::normalise(row.value("name").toString()), id);
        if (m_hasRate)
            m_byRate.insert(row.value("rate").toDouble(), id); // several alike: the last read wins
    }
}

std::optional<qint64> SheetLinkIndex::byName(const QString &name) const
{
    const auto it = m_byName.constFind(SheetText::normalise(name));
    return it == m_byName.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

std::optional<qint64> SheetLinkIndex::byRate(double rate) const
{
    const auto it = m_byRate.constFind(rate);
    return it == m_byRate.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

qint64 SheetLinkIndex::create(const QString &name, double rate)
{
    const QString now = stamp::nowLocal();
    SqlRecord record{{"name", name}, {"is_active", 1}, {"created_at", now}, {"updated_at", now}};
    if (m_hasRate)
        record.append({"rate", rate});
    // The maps are filled only after the insert has given an id, so a throwing insert leaves them
    // unchanged.
    const qint64 id = QueryBuilder::table(m_table).insert(record).lastInsertId;
    m_byName.insert(SheetText::normalise(name), id);
    if (m_hasRate)
        m_byRate.insert(rate, id);
    return id;
}
