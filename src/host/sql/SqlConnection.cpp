#include "host/sql/SqlConnection.h"

#include "host/sql/SqlError.h"
#include "host/sql/SqlValuesStatement.h"
#include "host/sql/SqliteConnection.h"
#ifdef QUVENDA_WITH_MARIADB
#include "host/sql/MariaDbConnection.h"
#endif

#include <sqlite3.h>

bool SqlConnection::isServerUrl(const QString &target)
{
    return target.startsWith(QLatin1String("mysql://")) || target.startsWith(QLatin1String("mariadb://"));
}

SqlRows SqlConnection::selectFirst(const QString &sql, SqlValueView values)
{
    SqlRows rows = select(sql, values);
    if (rows.size() > 1)
        rows.resize(1);
    return rows;
}

namespace {

// A listed row behind the row-by-row reading.
class ListedRow final : public SqlCursorRow
{
public:
    explicit ListedRow(const SqlRow &row) : m_row(row) {}
    int size() const override { return m_row.size(); }
    QVariant value(int column) const override { return m_row.value(column); }

private:
    const SqlRow &m_row;
};

} // namespace

void SqlConnection::selectEach(const QString &sql, SqlValueView values, const SqlRowReader &read)
{
    for (const SqlRow &row : select(sql, values)) {
        if (!read(ListedRow(row)))
            break;
    }
}

void SqlConnection::replaceWithFile(const QString &)
{
    throw SqlError(QStringLiteral("this connection cannot take a database file"), SQLITE_MISUSE);
}

std::unique_ptr<SqlConnection> SqlConnection::open(const QString &target, const SqlConnectionOptions &options)
{
    if (isServerUrl(target)) {
#ifdef QUVENDA_WITH_MARIADB
        return MariaDbConnection::connect(target, options);
#else
        throw SqlError(QStringLiteral("this build has no MySQL/MariaDB client"), SQLITE_MISUSE);
#endif
    }
    return SqliteConnection::openFile(target, options);
}

std::unique_ptr<SqlRepeatedStatement> SqlConnection::prepareRepeated(const QString &sql)
{
    return std::make_unique<SqlValuesStatement>(*this, sql);
}
