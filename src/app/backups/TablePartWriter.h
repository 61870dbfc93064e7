#pragma once

#include "app/backups/JsonScalar.h"
#include "app/backups/SchemaColumn.h"
#include "app/data/AccessQueue.h"
#include "app/data/QueuedConnection.h"
#include "host/sql/SqlError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// One restored table written into an SQLite file of its own by a thread of its own, while
// the snapshot's reader goes on: the reader hands over checked rows in bounded batches, the
// writer inserts them (no journal, nothing waited for on disk), then sorts the table's
// indexes from the whole table and leaves a finished file that the restored database copies
// whole. A table whose rows arrive in the order of their integer ids takes its unique keys
// only once its rows are in, sorted instead of looked up row by row; a duplicate is then
// named by the row the one-row path would have refused (the first, in the file's order,
// whose key an earlier row holds), with the engine's own words for it.
class TablePartWriter
{
public:
    struct UniqueKey
    {
        QList<QPair<QString, QString>> columns; // name and collation, in the index's order
        QString sql;                            // its own CREATE UNIQUE INDEX; empty for a constraint
        QString constraintIndex;                // a constraint's index as the database names it
    };
    struct Schema
    {
        QString table;
        QString tableSql;         // the table's statement
        QString createTable;      // the same, column UNIQUE constraints left out when deferred
        QStringList before;       // indexes the rows go into one by one
        QList<UniqueKey> unique;  // unique keys to check once the rows are in
        QStringList after;        // plain indexes
        QStringList pragmas;      // the file's header and settings
    };

    // Helper threads of an index's sort (each with a sort buffer of the page cache's size).
    static constexpr int SortThreads = 3;

    // `finished` is called on the writer's thread once the file is finished whole.
    TablePartWriter(const QString &file, Schema schema, QList<SchemaColumn> columns,
                    std::function<void(TablePartWriter &)> finished = {});
    ~TablePartWriter();
    TablePartWriter(const TablePartWriter &) = delete;
    TablePartWriter &operator=(const TablePartWriter &) = delete;

    const QString &table() const { return m_schema.table; }
    const QString &file() const { return m_file; }

    // The reader's side, from one thread. Each throws the refusal the writer met, if any.
    // A row shape: the quoted columns of the rows that follow and where their id is (-1: none).
    void shape(const QStringList &quotedColumns, int idAt);
    void add(const JsonScalar *values, int count, const QByteArray &bytes, qint64 rowNumber);
    // No more rows: the writer goes on to the indexes.
    void end();

    bool finished() const { return m_finished.load(); }
    bool failed() const { return m_failed.load(); }
    // Waits for the file to be finished; throws what refused it.
    void wait();
    // Stops the writer where it stands and waits for it (the file is then of no use).
    void cancel();

private:
    struct Shape
    {
        QString sql;
        int idAt = -1;
    };
    struct Batch
    {
        std::shared_ptr<const Shape> shape;
        int columns = 0;
        std::vector<JsonScalar> values; // text and bytes in `bytes`
        QByteArray bytes;
        std::vector<qint64> rows;       // each row's place in the table
    };

    void hand(); // the batch being filled to the writer
    void work();
    void write(const Batch &batch, SqlRepeatedStatement &statement);
    void finishFile();
    // The file's schema told that the indexes made for the table's unique constraints are
    // theirs: the table then copies whole into the database's, whose indexes they are.
    void nameConstraintIndexes();
    // The unique keys made now, before any further row; a duplicate found is thrown.
    void makeUniqueKeys();
    // The first row (in insertion order) whose key an earlier row holds, in any deferred key.
    void requireNoDuplicate();
    QString label(const Batch &batch, size_t row) const;
    // Records the refusal and stops the writer.
    [[noreturn]] void fail(const SqlError &error, const QString &row);

    QString m_file;
    Schema m_schema;
    QList<SchemaColumn> m_columns;
    std::function<void(TablePartWriter &)> m_onFinished;
    QString m_key;
    AccessQueue m_queue;
    std::unique_ptr<QueuedConnection> m_connection;

    // The reader's side.
    std::shared_ptr<const Shape> m_shape;
    Batch m_filling;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    qsizetype m_held = 0; // bytes of the batches not yet written
    bool m_ended = false;
    bool m_cancelled = false;
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_finished{false};
    std::optional<SqlError> m_error;
    QString m_errorRow;
    std::exception_ptr m_otherFailure;

    // The writer's side.
    bool m_deferring = false; // unique keys still to make
    qint64 m_lastId = 0;
    bool m_anyId = false;
    std::thread m_thread;
};
