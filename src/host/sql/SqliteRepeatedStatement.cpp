#include "host/sql/SqliteRepeatedStatement.h"

#include "host/sql/SqlError.h"

#include <sqlite3.h>

#include <optional>

SqliteRepeatedStatement::SqliteRepeatedStatement(sqlite3 *db, sqlite3_stmt *statement) : m_db(db), m_statement(statement)
{
}

SqliteRepeatedStatement::~SqliteRepeatedStatement() { sqlite3_finalize(m_statement); }

void SqliteRepeatedStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
}

void SqliteRepeatedStatement::bindNull(int position) { check(sqlite3_bind_null(m_statement, position)); }

void SqliteRepeatedStatement::bindInteger(int position, qint64 value)
{
    check(sqlite3_bind_int64(m_statement, position, value));
}

void SqliteRepeatedStatement::bindReal(int position, double value)
{
    check(sqlite3_bind_double(m_statement, position, value));
}

void SqliteRepeatedStatement::bindText(int position, QByteArrayView utf8)
{
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    check(sqlite3_bind_text64(m_statement, position, utf8.isEmpty() ? "" : utf8.data(), sqlite3_uint64(utf8.size()),
                              SQLITE_STATIC, SQLITE_UTF8));
}

void SqliteRepeatedStatement::bindBlob(int position, QByteArrayView bytes)
{
    if (bytes.isEmpty()) // a zero-length blob, not NULL
        check(sqlite3_bind_zeroblob(m_statement, position, 0));
    else
        check(sqlite3_bind_blob64(m_statement, position, bytes.data(), sqlite3_uint64(bytes.size()), SQLITE_STATIC));
}

void SqliteRepeatedStatement::run()
{
    int rc;
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
    }
    std::optional<SqlError> failure;
    if (rc != SQLITE_DONE)
        failure.emplace(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
    // The values were bound in place: none may be read again once their bytes go, so the
    // positions are cleared (to NULL) whichever way the run ended.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    if (failure)
        throw *failure;
}
