#include "app/data/DbDriver.h"

#include "app/data/DbConfig.h"
#include "app/data/QuotedName.h"

#ifndef QUVENDA_DB_DRIVER
#define QUVENDA_DB_DRIVER "sqlite"
#endif

QString dbDriver()
{
    return QStringLiteral(QUVENDA_DB_DRIVER);
}

SqlDialect dbDialect()
{
    const QString driver = dbDriver().toLower();
    return driver == QLatin1String("mysql") || driver == QLatin1String("mariadb") ? SqlDialect::Mysql
                                                                                 : SqlDialect::Sqlite;
}

QString dialectName(SqlDialect dialect)
{
    return dialect == SqlDialect::Mysql ? QStringLiteral("mysql") : QStringLiteral("sqlite");
}

QString quoteName(const QString &name)
{
    const QChar quote = dbDialect() == SqlDialect::Mysql ? QChar(u'`') : QChar(u'"');
    return quote + name + quote;
}

QString connectionUrl()
{
    if (dbDialect() == SqlDialect::Mysql)
        return DbConfig::buildUrl(DbConfig::read());
    return QString::fromLatin1(SQLITE_URL);
}
