#ifdef QUVENDA_WITH_MARIADB

#include "host/sql/MariaDbRepeatedStatement.h"

#include "host/sql/MariaDbError.h"
#include "host/sql/SqlError.h"

#include <mysql.h>
#include <sqlite3.h>

#include <optional>

MariaDbRepeatedStatement::MariaDbRepeatedStatement(MYSQL_STMT *statement)
    : m_statement(statement), m_binds(mysql_stmt_param_count(statement)), m_integers(m_binds.size()),
      m_reals(m_binds.size())
{
    clear();
}

MariaDbRepeatedStatement::~MariaDbRepeatedStatement() { mysql_stmt_close(m_statement); }

void MariaDbRepeatedStatement::clear()
{
    for (MYSQL_BIND &bind : m_binds) {
        bind = MYSQL_BIND{};
        bind.buffer_type = MYSQL_TYPE_NULL;
    }
}

MYSQL_BIND &MariaDbRepeatedStatement::at(int position)
{
    if (position < 1 || size_t(position) > m_binds.size())
        throw SqlError(QStringLiteral("value position %1 is out of range").arg(position), SQLITE_RANGE);
    MYSQL_BIND &bind = m_binds[size_t(position - 1)];
    bind = MYSQL_BIND{};
    return bind;
}

void MariaDbRepeatedStatement::bindNull(int position) { at(position).buffer_type = MYSQL_TYPE_NULL; }

void MariaDbRepeatedStatement::bindInteger(int position, qint64 value)
{
    MYSQL_BIND &bind = at(position);
    long long &number = m_integers[size_t(position - 1)];
    number = value;
    bind.buffer_type = MYSQL_TYPE_LONGLONG;
    bind.buffer = &number;
}

void MariaDbRepeatedStatement::bindReal(int position, double value)
{
    MYSQL_BIND &bind = at(position);
    double &number = m_reals[size_t(position - 1)];
    number = value;
    bind.buffer_type = MYSQL_TYPE_DOUBLE;
    bind.buffer = &number;
}

void MariaDbRepeatedStatement::bindText(int position, QByteArrayView utf8)
{
    MYSQL_BIND &bind = at(position);
    bind.buffer_type = MYSQL_TYPE_STRING;
    // an empty view may have no data pointer: empty text, not NULL
    bind.buffer = const_cast<char *>(utf8.isEmpty() ? "" : utf8.data());
    bind.buffer_length = static_cast<unsigned long>(utf8.size());
}

void MariaDbRepeatedStatement::bindBlob(int position, QByteArrayView bytes)
{
    MYSQL_BIND &bind = at(position);
    bind.buffer_type = MYSQL_TYPE_BLOB;
    bind.buffer = const_cast<char *>(bytes.isEmpty() ? "" : bytes.data());
    bind.buffer_length = static_cast<unsigned long>(bytes.size());
}

void MariaDbRepeatedStatement::run()
{
    std::optional<SqlError> failure;
    if ((!m_binds.empty() && mysql_stmt_bind_param(m_statement, m_binds.data()) != 0)
        || mysql_stmt_execute(m_statement) != 0)
        failure.emplace(mariadb::serverError(mysql_stmt_error(m_statement), mysql_stmt_errno(m_statement)));
    // Text was bound in place: no pointer outlives the run, whichever way it ended.
    clear();
    if (failure)
        throw *failure;
}

#endif
