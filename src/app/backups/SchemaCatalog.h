#pragma once

#include "app/backups/SchemaColumn.h"
#include "app/backups/TableOrder.h"
#include "app/data/SchemaReader.h"

#include <QList>
#include <QStringList>

class QueuedConnection;

// What a backup needs to know of a database's schema, read through the data layer's schema
// reader (any connection, either dialect). A failing read reaches the caller.
class SchemaCatalog
{
public:
    explicit SchemaCatalog(SchemaReader schema) : m_schema(std::move(schema)) {}
    // Over a query of its own, which also reads the columns' declared types.
    SchemaCatalog(SqlDialect dialect, SchemaReader::Query query);
    static SchemaCatalog of(QueuedConnection &connection, SqlDialect dialect = dbDialect());

    // Every table but `migrations` and the engine's own.
    QStringList tables() const { return m_schema.tables(); }
    // (child, parent) pairs from each table's foreign keys.
    QList<tableorder::Reference> references(const QStringList &tables) const;
    QList<ForeignKeyColumn> foreignKeys(const QString &table) const { return m_schema.foreignKeys(table); }
    QStringList referenceOrder() const;
    // The columns of a table as the schema spells them.
    QStringList columns(const QString &table) const { return m_schema.columns(table); }
    // The same with their kinds (Any for every column when built over a bare schema reader).
    QList<SchemaColumn> typedColumns(const QString &table) const;

    // A name in the dialect's identifier quotes (inner quotes doubled).
    static QString quoted(const QString &name, SqlDialect dialect = dbDialect());

private:
    SchemaReader m_schema;
    SqlDialect m_dialect = dbDialect();
    SchemaReader::Query m_query;
};
