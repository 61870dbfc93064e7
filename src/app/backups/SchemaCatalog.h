#pragma once

#include "app/backups/TableOrder.h"
#include "app/data/SchemaReader.h"

#include <QList>
#include <QStringList>

// What a backup needs to know of a database's schema, read through the data layer's schema
// reader (any connection, either dialect). A failing read reaches the caller.
class SchemaCatalog
{
public:
    explicit SchemaCatalog(SchemaReader schema) : m_schema(std::move(schema)) {}

    // Every table but `migrations` and the engine's own.
    QStringList tables() const { return m_schema.tables(); }
    // (child, parent) pairs from each table's foreign keys.
    QList<tableorder::Reference> references(const QStringList &tables) const;
    QStringList referenceOrder() const;
    // The columns of a table as the schema spells them.
    QStringList columns(const QString &table) const { return m_schema.columns(table); }

    static QString quoted(const QString &name);

private:
    SchemaReader m_schema;
};
