#include "app/backups/SchemaCatalog.h"

QString SchemaCatalog::quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QList<tableorder::Reference> SchemaCatalog::references(const QStringList &tables) const
{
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
