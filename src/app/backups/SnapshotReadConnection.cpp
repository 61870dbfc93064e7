/*
 * Opens the database file read-only through the SQLite C API and runs queries inside one read
 * transaction. Callers use begin() first to fix the view, then requireIntact(), texts() or
 * forEachRow(), which all read through the same handle. SQLite errors end in fail(), which tells a
 * damaged file from other failures, and the destructor rolls back before closing.
 */
#include "app/backups/SnapshotReadConnection.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"

#include <QDebug>

#include <sqlite3.h>

namespace {

struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    // Finalizes on every way out, including an exception from a row callback; finalizing a null
    // statement does nothing.
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

SnapshotReadConnection::SnapshotReadConnection(const QString &path)
{
    const QByteArray file = path.toUtf8();
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use this
    // object at once.
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // The message is copied first because its text belongs to the handle. A failed open
        // usually still leaves a handle that must be closed, and this destructor will not run
        // after the throw.
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw AppError(message);
    }
    sqlite3_busy_timeout(m_db, 10000);
}

SnapshotReadConnection::~SnapshotReadConnection()
{
    if (m_inTransaction)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}

void SnapshotReadConnection::fail() const
{
    // Both calls describe the latest failed call on m_db, so fail() has to come before anything
    // else uses the handle.
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    const int code = sqlite3_errcode(m_db);
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
        qWarning().noquote() << "[backup] the database file is damaged:" << message;
        throw AppError(damagedMessage(), QStringLiteral("DB_DAMAGED"));
    }
    throw AppError(message);
}

void SnapshotReadConnection::begin()
{
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
    // Set before the first read, so that the destructor still rolls back if that read fails.
    m_inTransaction = true;
    // A deferred transaction takes its view at the first read.
    if (sqlite3_exec(m_db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

QString SnapshotReadConnection::damagedMessage()
{
    return tr_key("The database is damaged. Restore a backup; until then no backup is made.");
}

void SnapshotReadConnection::requireIntact()
{
    // A page the check cannot even read fails as damaged in fail().
    const QList<QStringList> rows = texts(QStringLiteral("PRAGMA quick_check(5)"));
    // A sound file gives exactly one row, "ok"; otherwise up to five problems are listed. Any
    // other result, even no rows, counts as damage.
    if (rows.size() == 1 && rows.first().value(0) == QLatin1String("ok"))
        return;
    QStringList found;
    for (const QStringList &row : rows)
        found.append(row.value(0));
    qWarning().noquote() << "[backup] integrity check failed:" << found.join(QStringLiteral("; "));
    throw AppError(damagedMessage(), QStringLiteral("DB_DAMAGED"));
}

void SnapshotReadConnection::forEachRow(const QString &sql, const std::function<void(sqlite3_stmt *)> &row,
                                        const QStringList &values)
{
    Statement s;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &s.stmt, nullptr) != SQLITE_OK)
        fail();
    // SQLite treats an unbound parameter as NULL, so too few values would quietly change the
    // result instead of failing.
    if (sqlite3_bind_parameter_count(s.stmt) != values.size())
        throw AppError(QStringLiteral("the statement takes %1 values but %2 were given")
                           .arg(sqlite3_bind_parameter_count(s.stmt))
                           .arg(values.size()));
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray value = values.at(i).toUtf8();
        // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, since value is
        // gone after this pass.
        if (sqlite3_bind_text(s.stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            fail();
    }
    for (;;) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            fail();
        // The statement is valid only during the callback, and column pointers only until the next
        // step, so the callback must copy what it keeps.
        row(s.stmt);
    }
}

QList<QStringList> SnapshotReadConnection::texts(const QString &sql, const QStringList &values)
{
    QList<QStringList> rows;
    forEachRow(sql, [&](sqlite3_stmt *stmt) {
        QStringList row;
        const int columns = sqlite3_column_count(stmt);
        // A NULL cell comes back as an empty string, and the explicit byte count keeps text with
        // embedded zero bytes whole.
        for (int i = 0; i < columns; ++i)
            row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                         sqlite3_column_bytes(stmt, i)));
        rows.append(row);
    }, values);
    return rows;
}
