#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// A read-only connection of its own to the database file, holding one read transaction
// from `begin` to its end: with the write-ahead log it sees one consistent state of every
// table, however long the reading takes, and never holds up the shared connection's writers.
class SnapshotReadConnection
{
public:
    explicit SnapshotReadConnection(const QString &path);
    ~SnapshotReadConnection();
    SnapshotReadConnection(const SnapshotReadConnection &) = delete;
    SnapshotReadConnection &operator=(const SnapshotReadConnection &) = delete;

    // Starts the read transaction and fixes the view with a first read.
    void begin();
    // PRAGMA quick_check over the view; a damaged file fails with AppError DB_DAMAGED, whose
    // message tells the owner to restore a backup.
    void requireIntact();
    static QString damagedMessage();
    // The rows as texts; `values` are bound to the statement's "?" in order.
    QList<QStringList> texts(const QString &sql, const QStringList &values = {});
    // Calls `row` with the stepped statement for every row.
    void forEachRow(const QString &sql, const std::function<void(sqlite3_stmt *)> &row,
                    const QStringList &values = {});

private:
    [[noreturn]] void fail() const;

    sqlite3 *m_db = nullptr;
    bool m_inTransaction = false;
};
