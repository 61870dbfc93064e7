#pragma once

#include "host/sql/SqlRepeatedStatement.h"

class SqlConnection;

// A repeated statement for a connection without a binding of its own: the values are
// gathered as QVariants and the text runs through the connection's execute().
class SqlValuesStatement final : public SqlRepeatedStatement
{
public:
    SqlValuesStatement(SqlConnection &connection, QString sql);

    void bindNull(int position) override;
    void bindInteger(int position, qint64 value) override;
    void bindReal(int position, double value) override;
    void bindText(int position, QByteArrayView utf8) override;
    void bindBlob(int position, QByteArrayView bytes) override;
    void run() override;

private:
    QVariant &at(int position);

    SqlConnection &m_connection;
    QString m_sql;
    SqlValues m_values;
};
