#include "host/config/AppPaths.h"

#include "host/config/AppConfig.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {

QMutex overrideMutex;
QString configOverride;
QString localDataOverride;

QString platformFolder(QStandardPaths::StandardLocation base)
{
    // Generic locations plus our identifier, so the folder name does not depend on the
    // organisation/application names that QCoreApplication may or may not carry.
    return QDir(QStandardPaths::writableLocation(base)).filePath(AppPaths::identifier());
}

} // namespace

QString AppPaths::identifier()
{
    return AppConfig::get().identifier;
}

QString AppPaths::configDir()
{
    QMutexLocker lock(&overrideMutex);
    return configOverride.isEmpty() ? platformFolder(QStandardPaths::GenericConfigLocation)
                                    : configOverride;
}

QString AppPaths::localDataDir()
{
    QMutexLocker lock(&overrideMutex);
    return localDataOverride.isEmpty() ? platformFolder(QStandardPaths::GenericDataLocation)
                                       : localDataOverride;
}

bool AppPaths::ensureCreated()
{
    return QDir().mkpath(configDir()) && QDir().mkpath(localDataDir());
}

void AppPaths::overrideRoots(const QString &configDir, const QString &localDataDir)
{
    QMutexLocker lock(&overrideMutex);
    configOverride = configDir;
    localDataOverride = localDataDir;
}
