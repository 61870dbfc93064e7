#include "app/backups/SchemaCatalog.h"

QString SchemaCatalog::quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QStringList SchemaCatalog::tables() const
{
    QStringList names;
    const auto rows = m_query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (const QStringList &row : rows) {
        const QString name = row.value(0);
        if (!name.isEmpty() && name != QLatin1String("migrations") && name != QLatin1String("sqlite_sequence"))
            names.append(name);
    }
    return names;
}

QList<tableorder::Reference> SchemaCatalog::references(const QStringList &tables) const
{
    QList<tableorder::Reference> pairs;
    for (const QString &table : tables) {
        try {
            const auto rows = m_query(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoted(table)));
            for (const QStringList &row : rows)
                pairs.append({table, row.value(2)});
        } catch (const std::exception &) {
            // a table whose list cannot be read adds no condition
        }
    }
    return pairs;
}

QStringList SchemaCatalog::referenceOrder() const
{
    const QStringList names = tables();
    return tableorder::orderTablesByReferences(names, references(names));
}

QStringList SchemaCatalog::columns(const QString &table) const
{
    QStringList names;
    for (const QStringList &row : m_query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        names.append(row.value(1));
    return names;
}
