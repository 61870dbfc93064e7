/*
 * Gathers values by 1-based position through at(); run() then passes them with the stored text to
 * the connection and leaves the list empty.
 */
#include "host/sql/SqlValuesStatement.h"

#include "host/sql/SqlConnection.h"
#include "host/sql/SqlError.h"

#include <sqlite3.h>

SqlValuesStatement::SqlValuesStatement(SqlConnection &connection, QString sql)
    : m_connection(connection), m_sql(std::move(sql))
{
}

QVariant &SqlValuesStatement::at(int position)
{
    if (position < 1)
        throw SqlError(QStringLiteral("value position %1 is out of range").arg(position), SQLITE_RANGE);
    // Positions may come in any order: binding 3 first makes three slots, and 1 and 2 stay invalid
    // QVariants until bound.
    while (m_values.size() < position)
        m_values.append(QVariant());
    return m_values[position - 1];
}

void SqlValuesStatement::bindNull(int position) { at(position) = QVariant(); }

void SqlValuesStatement::bindInteger(int position, qint64 value) { at(position) = value; }

void SqlValuesStatement::bindReal(int position, double value) { at(position) = value; }

void SqlValuesStatement::bindText(int position, QByteArrayView utf8) { at(position) = QString::fromUtf8(utf8); }

// Copies the bytes, so the caller's memory need not last until run().
void SqlValuesStatement::bindBlob(int position, QByteArrayView bytes) { at(position) = bytes.toByteArray(); }

void SqlValuesStatement::run()
{
    // The values go whichever way the run ends: the next run starts from nothing bound.
    const SqlValues values = std::exchange(m_values, {});
    // A trailing position never bound is absent from the list, not null, so a connection that
    // checks the count, as SqliteConnection does, throws.
    m_connection.execute(m_sql, values);
}
