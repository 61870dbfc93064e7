#pragma once

#include "host/sql/SqlRepeatedStatement.h"

#include <vector>

struct st_mysql_bind;
struct st_mysql_stmt;

// A server-side prepared statement of a MariaDbConnection run for many rows: each value is
// bound in place (numbers by value, text and bytes by pointer) and goes to the server in the
// binary protocol, with no QVariant or QString between the caller's bytes and the packet.
// Prepared apart from the connection's statement cache; it must go before the connection.
class MariaDbRepeatedStatement final : public SqlRepeatedStatement
{
public:
    explicit MariaDbRepeatedStatement(st_mysql_stmt *statement);
    ~MariaDbRepeatedStatement() override;

    void bindNull(int position) override;
    void bindInteger(int position, qint64 value) override;
    void bindReal(int position, double value) override;
    void bindText(int position, QByteArrayView utf8) override;
    void bindBlob(int position, QByteArrayView bytes) override;
    void run() override;

private:
    // The binding of `position`, cleared; throws for a position the statement lacks.
    st_mysql_bind &at(int position);
    void clear();

    st_mysql_stmt *m_statement;
    std::vector<st_mysql_bind> m_binds;
    std::vector<long long> m_integers; // the numbers the bindings point at, by position
    std::vector<double> m_reals;
};
