#pragma once

#include <QString>

// The database engine is fixed at build time (CMake option DB_DRIVER).
enum class SqlDialect { Sqlite, Mysql };

// The build setting as given ("sqlite" by default); it is also written into backups.
QString dbDriver();
// Mysql for "mysql" and "mariadb" in any letter case, Sqlite for anything else.
SqlDialect dbDialect();
QString dialectName(SqlDialect dialect);

inline constexpr const char *SQLITE_URL = "sqlite:quvenda.db";

// The connection string the data store opens. In the MySQL dialect it holds the password:
// it goes to the SQL service only, never to a log or a message.
QString connectionUrl();
