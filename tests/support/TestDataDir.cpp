#include "support/TestDataDir.h"

#include "app/data/QueryBuilder.h"
#include "host/config/AppPaths.h"

#include <QDir>

TestDataDir::TestDataDir()
{
    QueryBuilder::close();
    QDir().mkpath(configDir());
    QDir().mkpath(localDataDir());
    AppPaths::overrideRoots(configDir(), localDataDir());
}

TestDataDir::~TestDataDir()
{
    QueryBuilder::close();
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
