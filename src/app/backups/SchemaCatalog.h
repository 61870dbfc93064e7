#pragma once

#include "app/backups/TableOrder.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

// What a backup needs to know of a database's schema, read through any connection: a query
// function that answers the rows of a statement as texts.
class SchemaCatalog
{
public:
    using Query = std::function<QList<QStringList>(const QString &sql)>;

    explicit SchemaCatalog(Query query) : m_query(std::move(query)) {}

    // Every table but `migrations` and SQLite's own.
    QStringList tables() const;
    // (child, parent) pairs from each table's foreign keys; an unreadable list adds none.
    QList<tableorder::Reference> references(const QStringList &tables) const;
    QStringList referenceOrder() const;
    // The columns of a table as the schema spells them.
    QStringList columns(const QString &table) const;

    static QString quoted(const QString &name);

private:
    Query m_query;
};
