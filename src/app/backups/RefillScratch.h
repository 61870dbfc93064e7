#pragma once

#include "app/backups/SchemaColumn.h"
#include "app/backups/TablePartWriter.h"
#include "app/data/AccessQueue.h"
#include "app/data/QueuedConnection.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The database an SQLite restore makes, built whole in a file of its own beside the shop's
// and then put in its place in one transaction. The file takes every object of the database
// from the database's own statements, the refilled tables' rows from the snapshot and every
// other table's rows from the database as it is. Each refilled table is first written by a
// TablePartWriter into a file of its own, several at once while the snapshot is read (every
// CHECK and NOT NULL there as the rows go in, so a row is refused where it stands; the
// unique keys and plain indexes sorted from the whole table), and then copied into the
// database's file whole, its records and index entries as they are (the largest table's
// plain indexes are sorted in the database's file instead, between the other copies). The
// files keep no journal and wait for no disk, and go with the object: nothing of them
// outlives a failure.
// The full-text index is then built from its table, the references are checked, the kept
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

    // The file and the schema, outside any transaction of `database`. `declaredRows`: the
    // number of rows the backup gives for each table, if any.
    RefillScratch(QueuedConnection &database, const QStringList &tables, const QJsonObject &declaredRows = {});
    ~RefillScratch();
    RefillScratch(const RefillScratch &) = delete;
    RefillScratch &operator=(const RefillScratch &) = delete;

    // The writer of a refilled table's rows, from the thread that reads the snapshot, one
    // table after the other. Throws the first refusal a writer of an earlier table met.
    TablePartWriter &writerFor(const QString &table, const QList<SchemaColumn> &columns);
    // After a failure while the rows were read: the rows handed over so far are written to
    // the end, and the first refusal among them (in the file's order) is thrown, if any.
    void throwFirstRefusal();

    // Once every row is in: everything else the file needs. Returns the first (child,
    // parent) pair whose reference points at no row, and then leaves the file unfinished;
    // empty when there is none.
    QPair<QString, QString> finish();
    // Puts the finished file in the database's place.
    void replace();

private:
    void run(const QStringList &statements);
    // Every writer up to `last` waited for in order; the first refusal is thrown.
    void waitInOrder(size_t last);
    // On a thread of its own while the rows are read: each finished table into the file.
    void assembleFinished();
    void assemble(TablePartWriter &writer);
    void stopAssembling();
    // The first (child, parent) pair whose reference points at no row, each table read by
    // a connection of its own.
    QPair<QString, QString> checkReferences();
    // The kept summary made again from the restored documents, read from their tables' own
    // files as soon as those are finished (the other tables from the database as it is),
    // into a file of its own, on a thread of its own.
    void startSummary();
    void makeSummary(const QStringList &sources);

    QueuedConnection &m_database;
    QSet<QString> m_refilled;
    QHash<QString, TablePartWriter::Schema> m_parts; // each refilled table's file
    QStringList m_summaryIndexes; // plain indexes of the summary, made after it
    QStringList m_last;           // triggers and views
    QStringList m_kept;           // tables whose rows come from the database
    QStringList m_searchIndexes;  // full-text tables built from their tables
    QStringList m_referring;      // tables with references
    bool m_summary = false;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_sourceFile; // the database's
    QString m_key;
    AccessQueue m_queue;
    std::unique_ptr<QueuedConnection> m_connection;
    QString m_summarySql;
    QStringList m_summarySources;      // refilled tables the summary reads, not yet finished
    QStringList m_summaryFiles;        // the files of those finished
    std::thread m_summarizer;
    std::exception_ptr m_summaryFailure;
    std::vector<std::unique_ptr<TablePartWriter>> m_writers;
    int m_maxWriters = 1; // writers at work at once

    std::mutex m_assemblyMutex;
    std::condition_variable m_assemblyChanged;
    std::deque<TablePartWriter *> m_ready; // finished, not yet in the file
    bool m_allWritten = false;
    QString m_largest;          // the table of the most rows, by the backup's count
    QStringList m_laterIndexes; // its plain indexes not yet made, made here once its rows are in
    bool m_largestCopied = false;
    bool m_stopAssembly = false;
    std::exception_ptr m_assemblyFailure;
    std::thread m_assembler;
};
