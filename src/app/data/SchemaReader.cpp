/*
 * Reads table names, column names and foreign keys from the database's own catalogue, in SQLite's
 * or the server's SQL according to the dialect. The methods know the database only through a query
 * function that takes SQL with text values and returns rows of text, so they need no connection
 * type. One factory builds that function over a connection the caller keeps alive, the other adds
 * shared ownership of it. Both foreign key lookups extend a common SELECT and turn its rows into
 * entries through the same helper.
 */
#include "app/data/SchemaReader.h"

#include "app/data/QueuedConnection.h"
#include "app/data/SharedConnection.h"

#include <algorithm>

namespace {

// Both dialects answer (table, column, parent, parent column, delete rule).
constexpr auto SqliteKeys = "SELECT m.name, f.\"from\", f.\"table\", f.\"to\", f.on_delete FROM sqlite_master m "
                            "JOIN pragma_foreign_key_list(m.name) f WHERE m.type = 'table' ";
// Both texts end inside an open WHERE with a trailing space, so callers append "AND ..." directly.
// KEY_COLUMN_USAGE also lists primary and unique keys; the test for a referenced table leaves only
// the foreign ones.
constexpr auto ServerKeys =
    "SELECT k.TABLE_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME, r.DELETE_RULE "
    "FROM information_schema.KEY_COLUMN_USAGE k JOIN information_schema.REFERENTIAL_CONSTRAINTS r "
    "ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
    "AND r.TABLE_NAME = k.TABLE_NAME WHERE k.TABLE_SCHEMA = DATABASE() AND k.REFERENCED_TABLE_NAME IS NOT NULL ";

// The migration list, the engine's own tables and the full-text indexes (fts_*, derived from
// their tables and rebuilt with them: a backup holds no copy, a restore refills them through
// their triggers), and the kept summaries (summary_*, copies of the documents that a restore
// rebuilds from them).
bool isBookkeeping(const QString &table)
{
    // Apart from "migrations", which must match exactly, names are matched by prefix:
    // "summary_days" is left out, "migrations_old" is listed. An application table whose name
    // starts with one of these prefixes would disappear from tables(). The empty name covers a row
    // without cells.
    return table.isEmpty() || table == QLatin1String("migrations") || table.startsWith(QLatin1String("sqlite_"))
           || table.startsWith(QLatin1String("fts_")) || table.startsWith(QLatin1String("summary_"));
}

} // namespace

SchemaReader::SchemaReader(SqlDialect dialect, Query query) : m_dialect(dialect), m_query(std::move(query))
{
}

SchemaReader SchemaReader::of(QueuedConnection &connection, SqlDialect dialect)
{
    // The function holds only a reference, so the connection must outlive this reader and its
    // copies.
    return SchemaReader(dialect, [&connection](const QString &sql, const QStringList &values) {
        SqlValues bound;
        bound.reserve(values.size());
        for (const QString &value : values)
            bound.append(value);
        QList<QStringList> rows;
        for (const SqlRow &row : connection.select(sql, bound)) {
            QStringList cells;
            cells.reserve(row.size());
            // Each cell becomes text in select-list order, which is what the callers index by. A
            // NULL arrives as an empty string and can no longer be told from one.
            for (int i = 0; i < row.size(); ++i)
                cells.append(row.value(i).toString());
            rows.append(std::move(cells));
        }
        return rows;
    });
}

SchemaReader SchemaReader::shared()
{
    // The query keeps the connection alive for as long as the object lives.
    auto connection = SharedConnection::open();
    SchemaReader schemaReader = of(*connection);
    // The inner function refers to the connection without owning it, so this wrapper captures the
    // owner next to it. The old function is moved into the capture before the assignment replaces
    // the member.
    schemaReader.m_query = [connection, query = std::move(schemaReader.m_query)](const QString &sql,
                                                                                    const QStringList &values) {
        return query(sql, values);
    };
    return schemaReader;
}

QStringList SchemaReader::tables() const
{
    const QString sql = m_dialect == SqlDialect::Mysql
                            ? QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                             "DATABASE() AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME")
                            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    QStringList names;
    for (const QStringList &row : m_query(sql, {})) {
        const QString name = row.value(0);
        if (!isBookkeeping(name))
            names.append(name);
    }
    // By code point in both dialects: the server's catalogue collation orders "_" otherwise.
    names.sort();
    return names;
}

// Asks the catalogue directly, without the bookkeeping filter, so it can find a table such as
// "migrations" that tables() leaves out. On SQLite the name has to match in case as well.
bool SchemaReader::hasTable(const QString &table) const
{
    const QString sql = m_dialect == SqlDialect::Mysql
                            ? QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                             "AND TABLE_NAME = ?")
                            : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    return !m_query(sql, {table}).isEmpty();
}

QStringList SchemaReader::columns(const QString &table) const
{
    const QString sql = m_dialect == SqlDialect::Mysql
                            ? QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                             "DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION")
                            : QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid");
    QStringList names;
    for (const QStringList &row : m_query(sql, {table}))
        names.append(row.value(0));
    return names;
}

// Gives one entry per column, not per key: a key over two columns yields two neighbouring entries.
// The ordering by key and then by position keeps them together and in key order; the key's own id
// or name is not returned.
QList<ForeignKeyColumn> SchemaReader::foreignKeys(const QString &table) const
{
    return keys(QString::fromLatin1(m_dialect == SqlDialect::Mysql ? ServerKeys : SqliteKeys) +
                    (m_dialect == SqlDialect::Mysql ? QStringLiteral("AND k.TABLE_NAME = ? ORDER BY k.CONSTRAINT_NAME, "
                                                                     "k.ORDINAL_POSITION")
                                                    : QStringLiteral("AND m.name = ? ORDER BY f.id, f.seq")),
                {table});
}

QList<ForeignKeyColumn> SchemaReader::referencesTo(const QString &parent) const
{
    // SQLite reports the parent as it was spelled in the REFERENCES clause, which may differ in
    // case from the table's own name, hence NOCASE.
    QList<ForeignKeyColumn> found =
        keys(QString::fromLatin1(m_dialect == SqlDialect::Mysql ? ServerKeys : SqliteKeys) +
                 (m_dialect == SqlDialect::Mysql
                      ? QStringLiteral("AND k.REFERENCED_TABLE_NAME = ? ORDER BY k.CONSTRAINT_NAME, k.ORDINAL_POSITION")
                      : QStringLiteral("AND f.\"table\" = ? COLLATE NOCASE ORDER BY f.id, f.seq")),
             {parent});
    // SQLite numbers keys from 0 within each child table, so ordering by id and position mixes
    // tables: items 0/0, orders 0/0, items 0/1. Sorting by table brings the two items rows
    // together, and only a stable sort is sure to leave them in key order.
    std::stable_sort(found.begin(), found.end(),
                     [](const ForeignKeyColumn &a, const ForeignKeyColumn &b) { return a.table < b.table; });
    return found;
}

// Relies on both SELECT texts giving their five columns in the same order. The parent column is
// empty when an SQLite key names only the parent table and so means its primary key. The delete
// rule is put in upper case so that callers can compare it with one spelling.
QList<ForeignKeyColumn> SchemaReader::keys(const QString &sql, const QStringList &values) const
{
    QList<ForeignKeyColumn> keys;
    for (const QStringList &row : m_query(sql, values))
        keys.append({row.value(0), row.value(1), row.value(2), row.value(3), row.value(4).toUpper()});
    return keys;
}
