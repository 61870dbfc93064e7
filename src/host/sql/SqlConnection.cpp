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
