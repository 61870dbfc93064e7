#pragma once

#include "app/backups/JsonScalar.h"
#include "app/data/WriteBehind.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QueuedConnection;
class SqlError;
class SqlRepeatedStatement;

// The rows of one table held for multi-row INSERTs on the server, each batch written by a
// thread of its own while the caller reads and checks the next rows: one round trip costs the
// server's work on the batch, and the reading need not wait for it. A batch is held to a
// share of the server's packet limit, to its limit on placeholders a statement, and to a
// hundred rows: statements of a thousand rows cost the server more a row than one row a
// statement did. Two batches at most wait for the writer, so memory stays small.
//
// The connection's turn of the access queue stays with the caller's thread, which must leave
// the connection alone while batches are written: wait() (or reshape()) first.
//
// A batch the server refuses goes again one row a statement, so that the one refused is named
// (by `refused`, which throws) as a row on its own would be; the failure reaches the caller at
// its next add(), finish() or wait(), and no later batch is written. A deadlock, which has
// already undone the whole transaction, is passed on as it is: nothing is written after it.
class ServerRowBatches
{
public:
    // Throws the refusal of row `row` (its id, else "#" and its place in the table).
    using Refused = std::function<void(const SqlError &error, const QString &row)>;

    ServerRowBatches(QueuedConnection &connection, qint64 packetBytes, Refused refused);
    ~ServerRowBatches();
    ServerRowBatches(const ServerRowBatches &) = delete;
    ServerRowBatches &operator=(const ServerRowBatches &) = delete;

    // The rows from now on have `columns` values; `head` is the INSERT up to its VALUES
    // ("INSERT INTO t (a,b) VALUES "), `idColumn` the place of the id among them, or -1. The
    // rows held of the shape before are written first (and waited for).
    void reshape(int columns, const QString &head, int idColumn);

    // Holds one row of the current shape (its text and bytes in `bytes`), writing the batch
    // before it when the row would not fit. False, with nothing held, for a row too large for
    // any batch: the caller writes it alone, after wait().
    bool add(const std::vector<JsonScalar> &values, const QByteArray &bytes, qint64 rowNumber);

    // Writes the rows held and returns once every batch is in.
    void finish();
    // Returns once every batch handed to the writer is in; throws the first failure.
    void wait() { m_writer.wait(); }

private:
    struct Batch;

    void flush();
    void write(Batch &batch);
    QString sql(int rows) const;
    QString label(const Batch &batch, int row) const;

    QueuedConnection &m_connection;
    const qsizetype m_budget;
    const Refused m_refused;
    int m_columns = 0;
    QString m_head;
    int m_idColumn = -1;
    int m_maxRows = 1;
    std::shared_ptr<Batch> m_held;
    // The writer's own, touched only by it while batches are in flight.
    std::unique_ptr<SqlRepeatedStatement> m_full;   // the INSERT of m_maxRows rows
    std::unique_ptr<SqlRepeatedStatement> m_single; // the INSERT of one row, for a refused batch
    WriteBehind m_writer; // last: it stops before what its writes use goes
};
