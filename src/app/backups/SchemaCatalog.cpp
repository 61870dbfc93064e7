/*
 * Reads a database's schema for either dialect and answers with table order, foreign-key pairs,
 * typed columns and quoted names. A catalog made by of() wraps a connection in a query function
 * that the schema reader and typedColumns() share. One built over a bare reader has no such
 * function, so its column kinds stay unknown.
 */
#include "app/backups/SchemaCatalog.h"

#include "app/data/QueuedConnection.h"

// m_schema has to be initialised from query before std::move empties it; the member order in the
// class guarantees that.
SchemaCatalog::SchemaCatalog(SqlDialect dialect, SchemaReader::Query query)
    : m_schema(dialect, query), m_dialect(dialect), m_query(std::move(query))
{
}

SchemaCatalog SchemaCatalog::of(QueuedConnection &connection, SqlDialect dialect)
{
    // The lambda keeps a reference to the connection, so the connection must outlive the catalog
    // and its copies.
    return SchemaCatalog(dialect, [&connection](const QString &sql, const QStringList &values) {
        SqlValues bound;
        for (const QString &value : values)
            bound.append(value);
        QList<QStringList> rows;
        for (const SqlRow &row : connection.select(sql, bound)) {
            QStringList cells;
            for (int i = 0; i < row.size(); ++i)
                cells.append(row.value(i).toString());
            rows.append(std::move(cells));
        }
        return rows;
    });
}

QString SchemaCatalog::quoted(const QString &name, SqlDialect dialect)
{
    const QChar quote = dialect == SqlDialect::Mysql ? u'`' : u'"';
    // Doubling inner quotes keeps the name one identifier: in MySQL a`b becomes `a``b`.
    return quote + QString(name).replace(quote, QString(2, quote)) + quote;
}

QList<tableorder::Reference> SchemaCatalog::references(const QStringList &tables) const
{
    // Pairs are not deduplicated: two key columns pointing at one parent give the same pair twice.
    QList<tableorder::Reference> pairs;
    for (const QString &table : tables)
        for (const ForeignKeyColumn &key : m_schema.foreignKeys(table))
            pairs.append({table, key.parent});
    return pairs;
}

QStringList SchemaCatalog::referenceOrder() const
{
    const QStringList names = tables();
    return tableorder::orderTablesByReferences(names, references(names));
}

QList<SchemaColumn> SchemaCatalog::typedColumns(const QString &table) const
{
    QList<SchemaColumn> columns;
    if (!m_query) {
        // Kind Any with notNull false makes SchemaColumn::accepts() pass every value, NULL
        // included.
        for (const QString &name : m_schema.columns(table))
            columns.append({name, SchemaColumn::Kind::Any, false});
        return columns;
    }
    const QString sql = m_dialect == SqlDialect::Mysql
                            ? QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, IS_NULLABLE FROM information_schema.COLUMNS "
                                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION")
                            : QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid");
    for (const QStringList &row : m_query(sql, {table})) {
        // Cells arrive as text, so the flag is compared as "NO" (IS_NULLABLE) or "1" (notnull).
        const bool notNull = m_dialect == SqlDialect::Mysql ? row.value(2).compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0
                                                            : row.value(2) == QLatin1String("1");
        columns.append({row.value(0), SchemaColumn::kindOf(m_dialect, row.value(1)), notNull});
    }
    return columns;
}
