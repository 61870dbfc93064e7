#pragma once

#include "app/data/AccessQueue.h"
#include "app/data/QueuedConnection.h"

#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The database an SQLite restore makes, built whole in a file of its own beside the shop's
// and then put in its place in one transaction. The file takes every object of the database
// from the database's own statements (every CHECK, NOT NULL and UNIQUE constraint and unique
// index there while the rows go in, so a row is refused where it stands), the refilled
// tables' rows from the snapshot and every other table's rows from the database as it is.
// It keeps no journal and waits for no disk, and goes with the object: nothing of it
// outlives a failure. The plain indexes are sorted from the whole tables once the rows are
// in, the full-text index is built from its table, the references are checked, the kept
// sales summary is made from the restored documents, the autoincrement counters keep the
// larger of both. The database then takes the file's pages through SQLite's online backup,
// one transaction in its own log: other connections see the old database or the new one,
// and a failure leaves the old.
class RefillScratch
{
public:
    // Whether the database can be made this way for these tables: a file of its own, no
    // statistics tables, ordinary refilled tables whose only triggers feed a full-text
    // index over them, and full-text indexes only over refilled tables.
    static bool suits(QueuedConnection &database, const QStringList &tables);

    // The file and the schema, outside any transaction of `database`; the rows go in
    // through connection(), in one transaction begun here.
    RefillScratch(QueuedConnection &database, const QStringList &tables);
    ~RefillScratch();
    RefillScratch(const RefillScratch &) = delete;
    RefillScratch &operator=(const RefillScratch &) = delete;

    QueuedConnection &connection() { return *m_connection; }

    // Once every row is in: everything else the file needs. Returns the first (child,
    // parent) pair whose reference points at no row, and then leaves the file unfinished;
    // empty when there is none.
    QPair<QString, QString> finish();
    // Puts the finished file in the database's place.
    void replace();

private:
    void run(const QStringList &statements);

    QueuedConnection &m_database;
    QSet<QString> m_refilled;
    QStringList m_laterIndexes;   // plain indexes of the refilled tables
    QStringList m_summaryIndexes; // plain indexes of the summary, made after it
    QStringList m_last;           // triggers and views
    QStringList m_kept;           // tables whose rows come from the database
    QStringList m_searchIndexes;  // full-text tables built from their tables
    QStringList m_referring;      // tables with references
    bool m_summary = false;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_key;
    AccessQueue m_queue;
    std::unique_ptr<QueuedConnection> m_connection;
};
