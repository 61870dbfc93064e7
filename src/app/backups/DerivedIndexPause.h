#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QueuedConnection;

// Keeps the derived parts of SQLite tables out of the way while a restore refills them, inside
// the restore's own transaction: their plain indexes (made by CREATE INDEX, not unique) and the
// triggers that feed a full-text index over them are dropped before the tables are emptied,
// and made again from their own statements once the rows are in; every full-text index whose
// triggers were dropped is then rebuilt from its table. An index sorted from a whole table
// costs a fraction of one grown a row at a time in random order, and the rebuilt full-text
// index holds what its triggers would have written. Unique indexes stay, so a duplicate row is
// still refused where it stands. Other connections see none of it: the transaction commits
// with every index and trigger back, or rolls back with them.
class DerivedIndexPause
{
public:
    DerivedIndexPause(QueuedConnection &connection, const QSet<QString> &tables);

    // Whether every trigger on the tables feeds a full-text index over its own table.
    static bool onlySearchTriggers(QueuedConnection &connection, const QSet<QString> &tables);
    // The table an external-content full-text index reads ("content = 'products'") by its
    // CREATE statement, else empty.
    static QString contentTable(const QString &sql);

    // Makes again what the constructor dropped, in the catalogue's order, and rebuilds the
    // full-text indexes. Runs once.
    void resume();

private:
    QueuedConnection &m_connection;
    QStringList m_statements; // the dropped objects' CREATE statements
    QStringList m_rebuilt;    // full-text tables to fill again from their tables
};
