#include "support/TestDataDir.h"

#include "app/data/DbConfig.h"
#include "app/data/QueryBuilder.h"
#include "host/config/AppPaths.h"
#include "host/sql/SqlConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>

#include <atomic>

namespace {

QString setting(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QJsonObject serverConfig(const QString &database)
{
    return QJsonObject{
        {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), setting("QUVENDA_TEST_MYSQL_PORT", "33306").toInt()},
        {QStringLiteral("database"), database},
        {QStringLiteral("username"), setting("QUVENDA_TEST_MYSQL_USER", "quvenda_test")},
        {QStringLiteral("password"), setting("QUVENDA_TEST_MYSQL_PASSWORD", "quvenda-test-pw")},
    };
}

QString baseDatabase()
{
    return setting("QUVENDA_TEST_MYSQL_DATABASE", "quvenda_test");
}

} // namespace

QString TestDataDir::serverUrl(const QString &database)
{
    return DbConfig::buildUrl(serverConfig(database));
}

void TestDataDir::runOnServer(const QString &sql) const
{
    try {
        SqlConnection::open(serverUrl(baseDatabase()))->execute(sql);
    } catch (const std::exception &error) {
        qFatal("The MariaDB test server does not answer (scripts/mariadb-test-server.sh starts it): %s", error.what());
    }
}

TestDataDir::TestDataDir()
{
    QueryBuilder::close();
    QDir().mkpath(configDir());
    QDir().mkpath(localDataDir());
    AppPaths::overrideRoots(configDir(), localDataDir());
    if (isMysql()) {
        static std::atomic<int> made{0};
        m_serverDatabase = QStringLiteral("%1_%2_%3").arg(baseDatabase()).arg(QCoreApplication::applicationPid()).arg(++made);
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_serverDatabase));
        runOnServer(QStringLiteral("CREATE DATABASE `%1`").arg(m_serverDatabase));
        DbConfig::writeText(DbConfig::toText(serverConfig(m_serverDatabase)));
    }
}

TestDataDir::~TestDataDir()
{
    QueryBuilder::close();
    if (!m_serverDatabase.isEmpty())
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_serverDatabase));
    AppPaths::overrideRoots({}, {});
}

QString TestDataDir::configDir() const
{
    return m_dir.filePath(QStringLiteral("config"));
}

QString TestDataDir::localDataDir() const
{
    return m_dir.filePath(QStringLiteral("data"));
}

QString TestDataDir::databasePath() const
{
    return QDir(configDir()).filePath(QStringLiteral("quvenda.db"));
}
