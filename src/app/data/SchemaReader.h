#pragma once

#include "app/data/DbDriver.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QueuedConnection;

// One foreign key column: `table.column` refers to `parent.parentColumn`; `onDelete` is the
// referential action in capitals ("CASCADE", "SET NULL", "RESTRICT", "NO ACTION").
struct ForeignKeyColumn
{
    QString table;
    QString column;
    QString parent;
    QString parentColumn;
    QString onDelete;
};

// What the schema holds, read from the engine's own catalogue: SQLite's sqlite_master and
// pragma tables, or the server's information schema of the current database. Every name is
// bound as a value, and a failing read throws (SqlError, or the connection's AppError)
// instead of answering an empty schema.
class SchemaReader
{
public:
    // Runs one statement with its bound texts and answers each row's columns as texts.
    using Query = std::function<QList<QStringList>(const QString &sql, const QStringList &values)>;

    SchemaReader(SqlDialect dialect, Query query);
    // Through a connection of the data store, in the build's dialect unless told.
    static SchemaReader of(QueuedConnection &connection, SqlDialect dialect = dbDialect());
    // Through the application's shared connection.
    static SchemaReader shared();

    // Every table but the migration bookkeeping, the engine's own and the full-text indexes
    // (fts_*), by name.
    QStringList tables() const;
    bool hasTable(const QString &table) const;
    // The table's columns in their declared order.
    QStringList columns(const QString &table) const;
    // The table's own foreign key columns.
    QList<ForeignKeyColumn> foreignKeys(const QString &table) const;
    // Every foreign key column of the schema that refers to `parent`, ordered by table.
    QList<ForeignKeyColumn> referencesTo(const QString &parent) const;

private:
    QList<ForeignKeyColumn> keys(const QString &sql, const QStringList &values) const;

    SqlDialect m_dialect;
    Query m_query;
};
