#pragma once

#include "host/sql/SqlRepeatedStatement.h"

struct sqlite3;
struct sqlite3_stmt;

// A repeated statement on an SQLite connection: its own prepared statement (outside the
// connection's cache, which other statements could evict it from), values bound straight
// into SQLite without a copy.
class SqliteRepeatedStatement final : public SqlRepeatedStatement
{
public:
    // Takes ownership of `statement`, prepared on `db`.
    SqliteRepeatedStatement(sqlite3 *db, sqlite3_stmt *statement);
    ~SqliteRepeatedStatement() override;

    void bindNull(int position) override;
    void bindInteger(int position, qint64 value) override;
    void bindReal(int position, double value) override;
    void bindText(int position, QByteArrayView utf8) override;
    void bindBlob(int position, QByteArrayView bytes) override;
    void run() override;

private:
    void check(int rc) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
};
