/*
 * Fills one table of a SQLite file on a thread of its own while the caller is still reading rows.
 * The caller sets a column layout with shape(), passes rows to add() and closes with end() and
 * wait(); full batches cross to work() through a queue guarded by m_mutex, and m_changed signals
 * both directions. Unique keys are put off until the rows are in, as long as their ids rise, and
 * are otherwise made early. The first failure is recorded by the worker and thrown to the caller
 * by wait(), which add() and hand() also reach.
 */
#include "app/backups/TablePartWriter.h"

#include "app/backups/RowRefusal.h"
#include "app/backups/ScalarBinding.h"
#include "app/backups/SchemaCatalog.h"
#include "host/sql/SqlService.h"

#include <QSet>

#include <sqlite3.h>

namespace {

// A batch is handed over at this many rows or bytes; the reader waits while the writer holds
// more than MaxHeldBytes not yet written (at least one batch, however large its row).
constexpr size_t BatchRows = 256;
constexpr qsizetype BatchBytes = 256 * 1024;
constexpr qsizetype MaxHeldBytes = 2 * 1024 * 1024;

// Thrown inside the writer once its refusal is recorded: nothing more is written.
struct Refused
{
};

QString quoted(const QString &name) { return SchemaCatalog::quoted(name, SqlDialect::Sqlite); }

// The collation is spelled out per column so that the index finds the same values equal as the key
// it stands for.
QString keyColumns(const TablePartWriter::UniqueKey &key)
{
    QStringList columns;
    for (const auto &[name, collation] : key.columns)
        columns.append(quoted(name) + QStringLiteral(" COLLATE ") + quoted(collation));
    return columns.join(u',');
}

// hand() adds this figure to m_held and work() subtracts it for the same batch; both must use the
// same formula or the count drifts and the limit stops meaning anything.
qsizetype sizeOf(const std::vector<JsonScalar> &values, const QByteArray &bytes)
{
    return bytes.size() + qsizetype(values.size() * sizeof(JsonScalar));
}

} // namespace

TablePartWriter::TablePartWriter(const QString &file, Schema schema, QList<SchemaColumn> columns,
                                 std::function<void(TablePartWriter &)> finished)
    : m_file(file), m_schema(std::move(schema)), m_columns(std::move(columns)), m_onFinished(std::move(finished))
{
    SqlService &service = SqlService::instance();
    m_key = service.load(QStringLiteral("sqlite:") + m_file);
    try {
        m_connection = std::make_unique<QueuedConnection>(m_key, service.hold(m_key), m_queue);
        for (const QString &pragma : std::as_const(m_schema.pragmas))
            m_connection->execute(pragma);
        // A unique constraint the table still declares (one of the table's own) would take
        // another index name in this file than in the database's: the table is then made
        // as it is declared, its constraints checked as the rows go in.
        bool stripped = m_schema.createTable != m_schema.tableSql;
        if (stripped) {
            try {
                m_connection->execute(m_schema.createTable);
                stripped = m_connection
                               ->select(QStringLiteral("SELECT 1 FROM pragma_index_list(?) WHERE origin = 'u'"), {m_schema.table})
                               .isEmpty();
                if (!stripped)
                    m_connection->execute(QStringLiteral("DROP TABLE %1").arg(quoted(m_schema.table)));
            } catch (const SqlError &) {
                // If the stripped form cannot be run, the declared one is used below.
                stripped = false;
            }
        }
        if (!stripped) {
            m_schema.createTable = m_schema.tableSql;
            m_connection->execute(m_schema.createTable);
        }
        QList<UniqueKey> deferred;
        for (UniqueKey key : std::as_const(m_schema.unique)) {
            // A key without sql belongs to a constraint of the table. When the table was made as
            // declared, it checks that constraint itself and no index is needed.
            if (key.sql.isEmpty() && !stripped)
                continue;
            // The number is the key's place in deferred plus one. nameConstraintIndexes() works
            // the same name out again from the position in m_schema.unique, so this list must keep
            // its order.
            if (key.sql.isEmpty())
                key.sql = QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                              .arg(quoted(QStringLiteral("restore_unique_%1").arg(deferred.size() + 1)),
                                   quoted(m_schema.table), keyColumns(key));
            deferred.append(key);
        }
        m_schema.unique = deferred;
        m_deferring = !deferred.isEmpty();
        for (const QString &index : std::as_const(m_schema.before))
            m_connection->execute(index);
        // Everything inserted belongs to this one transaction, which finishFile() commits; a
        // cancelled or refused load ends without that COMMIT.
        m_connection->execute(QStringLiteral("BEGIN"));
    } catch (...) {
        m_connection.reset();
        service.close(m_key);
        throw;
    }
    // Started last, when the setup that can throw is done. From here the connection belongs to the
    // worker until it has been joined.
    m_thread = std::thread([this] { work(); });
}

TablePartWriter::~TablePartWriter()
{
    cancel();
    // A worker that ran has already reset the connection and closed the key, so this does not
    // close it a second time.
    if (m_connection) {
        m_connection.reset();
        SqlService::instance().close(m_key);
    }
}

void TablePartWriter::shape(const QStringList &quotedColumns, int idAt)
{
    // Rows gathered so far belong to the old layout, and a batch has exactly one.
    hand();
    auto shape = std::make_shared<Shape>();
    const QString table = quoted(m_schema.table);
    shape->sql = quotedColumns.isEmpty()
                     ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                     : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, quotedColumns.join(u','), QStringList(quotedColumns.size(), QStringLiteral("?")).join(u','));
    // The position of the id among the columns, negative when the rows carry none.
    shape->idAt = idAt;
    m_shape = shape;
    m_filling.shape = m_shape;
    m_filling.columns = int(quotedColumns.size());
}

void TablePartWriter::add(const JsonScalar *values, int count, const QByteArray &bytes, qint64 rowNumber)
{
    if (m_failed.load())
        wait();
    Batch &batch = m_filling;
    // The values of all rows lie end to end, so count must equal the column count given to
    // shape(); write() finds a row by multiplying.
    holdScalars(batch.values, batch.bytes, values, count, bytes);
    batch.rows.push_back(rowNumber);
    if (batch.rows.size() >= BatchRows || batch.bytes.size() >= BatchBytes)
        hand();
}

void TablePartWriter::hand()
{
    if (m_filling.rows.empty())
        return;
    const int columns = m_filling.columns;
    {
        std::unique_lock lock(m_mutex);
        // The limit is tested before the batch is added, so it can be passed by one batch: with
        // 1.9 MiB held another 300 KiB still goes in, and the next one waits. Failure and
        // cancellation end the wait too, as the worker then takes nothing more out, and the batch
        // is dropped.
        m_changed.wait(lock, [&] { return m_batches.empty() || m_held < MaxHeldBytes || m_failed.load() || m_cancelled; });
        if (!m_failed.load() && !m_cancelled) {
            m_held += sizeOf(m_filling.values, m_filling.bytes);
            m_batches.push_back(std::move(m_filling));
        }
    }
    m_changed.notify_all();
    m_filling = Batch{};
    m_filling.shape = m_shape;
    m_filling.columns = columns;
    // Outside the lock on purpose: wait() joins the worker, which still takes m_mutex on its way
    // out.
    if (m_failed.load())
        wait();
}

void TablePartWriter::end()
{
    hand();
    {
        std::lock_guard lock(m_mutex);
        // Set after the last batch is queued, since the worker finishes the file once it sees an
        // empty queue and this flag.
        m_ended = true;
    }
    m_changed.notify_all();
}

void TablePartWriter::wait()
{
    // Without end(), a cancel or a failure the worker keeps waiting for batches and this join does
    // not return. After the join its error fields can be read without the lock. A cancelled writer
    // with no failure returns normally.
    if (m_thread.joinable())
        m_thread.join();
    if (!m_failed.load())
        return;
    if (m_otherFailure)
        std::rethrow_exception(m_otherFailure);
    if (m_error) {
        if (!m_errorRow.isEmpty())
            RowRefusal::raise(m_schema.table, m_columns, *m_error, m_errorRow);
        throw *m_error;
    }
}

void TablePartWriter::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        // The worker looks at this between batches, so one in progress is completed first. A file
        // already being finished may still be committed, but m_onFinished is not called for it.
        m_cancelled = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TablePartWriter::work()
{
    try {
        std::shared_ptr<const Shape> current;
        std::unique_ptr<SqlRepeatedStatement> statement;
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_cancelled || m_ended || !m_batches.empty(); });
                if (m_cancelled)
                    break;
                if (m_batches.empty()) {
                    // Indexing can take long and needs no shared state, so the lock is not held
                    // for it.
                    lock.unlock();
                    finishFile();
                    break;
                }
                batch = std::move(m_batches.front());
                m_batches.pop_front();
                m_held -= sizeOf(batch.values, batch.bytes);
            }
            m_changed.notify_all();
            // Each shape() call makes a new object, so comparing pointers is enough. current
            // shares ownership, which keeps the old address from being reused while it is
            // compared.
            if (batch.shape != current) {
                statement.reset();
                statement = m_connection->prepareRepeated(batch.shape->sql);
                current = batch.shape;
                // Without ids in the rows nothing tells their order: the keys go in with them.
                if (m_deferring && current->idAt < 0)
                    makeUniqueKeys();
            }
            write(batch, *statement);
        }
    } catch (const Refused &) {
    } catch (const SqlError &error) {
        // fail() ends by throwing Refused, which the handlers beside this one do not catch;
        // leaving the thread function it would end the program.
        try {
            fail(error, {});
        } catch (const Refused &) {
        }
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_otherFailure = std::current_exception();
        m_failed = true;
    }
    // The prepared statement went with the try block, ahead of its connection. Both are gone
    // before the callback, which thus finds the file committed and closed.
    m_connection.reset();
    SqlService::instance().close(m_key);
    bool whole = false;
    {
        std::lock_guard lock(m_mutex);
        whole = !m_failed.load() && !m_cancelled;
    }
    // Runs on the worker thread, so the callback must not call wait() or cancel(), which would
    // join the thread from itself, and must not throw.
    if (whole && m_onFinished)
        m_onFinished(*this);
    m_finished = true;
    m_changed.notify_all();
}

void TablePartWriter::write(const Batch &batch, SqlRepeatedStatement &statement)
{
    const int columns = batch.columns;
    const int idAt = batch.shape->idAt;
    for (size_t row = 0; row < batch.rows.size(); ++row) {
        const JsonScalar *values = batch.values.data() + row * size_t(columns);
        if (m_deferring) {
            // Rows out of the order of their ids: from here on each is checked as it goes in.
            const JsonScalar &id = values[idAt];
            // With ids 3, 7, 5 the keys are made before the row with 5 goes in, so that row is
            // checked as well. m_anyId lets the first id have any value, negative ones included.
            if (id.kind != JsonScalar::Kind::Integer || (m_anyId && id.integer <= m_lastId))
                makeUniqueKeys();
            else
                m_lastId = id.integer, m_anyId = true;
        }
        for (int i = 0; i < columns; ++i)
            bindScalar(statement, i + 1, values[i], batch.bytes);
        try {
            m_connection->runRepeated(statement);
        } catch (const SqlError &error) {
            // A duplicate in a key still to be made came first.
            if (m_deferring)
                requireNoDuplicate();
            fail(error, label(batch, row));
        }
    }
}

void TablePartWriter::finishFile()
{
    // A large table's indexes are its writer's longest work: its sorts take helpers of
    // their own (each with a sort buffer of the page cache's size).
    m_connection->execute(QStringLiteral("PRAGMA threads = %1").arg(SortThreads));
    // Unique keys come first, so a duplicate is refused before time goes into the other indexes.
    // The schema edits follow once no index is left to make.
    if (m_deferring)
        makeUniqueKeys();
    for (const QString &index : std::as_const(m_schema.after))
        m_connection->execute(index);
    nameConstraintIndexes();
    m_connection->execute(QStringLiteral("COMMIT"));
}

void TablePartWriter::nameConstraintIndexes()
{
    // A constraint's index is one of key columns and rowid, like the one made here for it;
    // SQLite only marks it as the constraint's (its conflict rule), and only a like index
    // copies as it is. The connection goes right after: it never reads its schema again.
    QList<QPair<QString, QString>> renames;
    for (int i = 0; i < m_schema.unique.size(); ++i)
        if (!m_schema.unique[i].constraintIndex.isEmpty())
            renames.append({QStringLiteral("restore_unique_%1").arg(i + 1), m_schema.unique[i].constraintIndex});
    if (renames.isEmpty())
        return;
    m_connection->execute(QStringLiteral("PRAGMA writable_schema = ON"));
    m_connection->execute(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?"),
                          {m_schema.tableSql, m_schema.table});
    // SQLite keeps no sql text for an index that belongs to a constraint, hence the NULL; the
    // declared table text written above is what accounts for it.
    for (const auto &[made, name] : std::as_const(renames))
        m_connection->execute(QStringLiteral("UPDATE sqlite_master SET name = ?, sql = NULL WHERE type = 'index' AND name = ?"),
                              {name, made});
    m_connection->execute(QStringLiteral("PRAGMA writable_schema = OFF"));
}

void TablePartWriter::makeUniqueKeys()
{
    // Cleared first, so that later rows are checked by the indexes themselves and write() does not
    // search for duplicates again.
    m_deferring = false;
    for (const UniqueKey &key : std::as_const(m_schema.unique)) {
        try {
            m_connection->execute(key.sql);
        } catch (const SqlError &error) {
            // The engine's error names no row, so the rows are searched for the one to report.
            if (error.primaryCode() == SQLITE_CONSTRAINT)
                requireNoDuplicate();
            throw;
        }
    }
}

void TablePartWriter::requireNoDuplicate()
{
    // The ids came in rising order: the lowest rowid whose key an earlier row holds is the
    // row the one-row path refuses first.
    qint64 first = 0;
    const UniqueKey *broken = nullptr;
    for (const UniqueKey &key : std::as_const(m_schema.unique)) {
        QStringList columns, present;
        for (const auto &[name, collation] : key.columns) {
            columns.append(quoted(name) + QStringLiteral(" COLLATE ") + quoted(collation));
            present.append(quoted(name) + QStringLiteral(" IS NOT NULL"));
        }
        // Rows with equal keys are numbered by rowid and the lowest with a number above 1 is
        // taken: for A, B, A, A in rows 1 to 4 that is row 3. Rows with a NULL in the key are left
        // out because UNIQUE treats NULLs as distinct.
        const SqlRows found = m_connection->select(
            QStringLiteral("SELECT r FROM (SELECT rowid AS r, row_number() OVER (PARTITION BY %1 ORDER BY rowid) AS n "
                           "FROM %2 WHERE %3) WHERE n > 1 ORDER BY r LIMIT 1")
                .arg(columns.join(u','), quoted(m_schema.table), present.join(QStringLiteral(" AND "))));
        if (found.isEmpty())
            continue;
        const qint64 row = found.first().value(0).toLongLong();
        // Across keys the lowest row wins: a repeat at row 9 in one and row 4 in another reports
        // row 4. On a tie the earlier key stays.
        if (!broken || row < first)
            first = row, broken = &key;
    }
    if (!broken)
        return;
    // In the engine's own words for the key.
    QStringList names;
    for (const auto &column : broken->columns)
        names.append(m_schema.table + u'.' + column.first);
    fail(SqlError(QStringLiteral("UNIQUE constraint failed: ") + names.join(QStringLiteral(", ")), SQLITE_CONSTRAINT_UNIQUE),
         QString::number(first));
}

QString TablePartWriter::label(const Batch &batch, size_t row) const
{
    // An integer id or a text id of up to 64 bytes names the row; otherwise its number from add()
    // does, as in #12.
    if (batch.shape->idAt >= 0) {
        const JsonScalar &id = batch.values[row * size_t(batch.columns) + size_t(batch.shape->idAt)];
        if (id.kind == JsonScalar::Kind::Integer)
            return QString::number(id.integer);
        if (id.kind == JsonScalar::Kind::Text && id.size <= 64)
            return QString::fromUtf8(batch.bytes.constData() + id.offset, id.size);
    }
    return u'#' + QString::number(batch.rows[row]);
}

void TablePartWriter::fail(const SqlError &error, const QString &row)
{
    {
        std::lock_guard lock(m_mutex);
        // The first failure is kept. m_failed is set after the error it announces, and the wake-up
        // below frees a caller waiting in hand().
        if (!m_failed.load()) {
            m_error = error;
            m_errorRow = row;
            m_failed = true;
        }
    }
    m_changed.notify_all();
    throw Refused{};
}
