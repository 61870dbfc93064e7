#include "host/config/AppPaths.h"

#include "host/config/AppConfig.h"
#include "host/config/OwnerOnly.h"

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

// The database lives here, and never inside the local data folder, which the file store
// serves: a remove or rename there must not reach the database.
QString platformConfigFolder()
{
#ifdef Q_OS_WIN
    // On Windows the generic configuration and data locations are one folder
    // (AppData/Local); the roaming profile keeps the configuration apart.
    QString roaming = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    if (roaming.isEmpty())
        roaming = QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)).filePath(
            QStringLiteral("AppData/Roaming"));
    return QDir(roaming).filePath(AppPaths::identifier());
#else
    return platformFolder(QStandardPaths::GenericConfigLocation);
#endif
}

bool isSameOrInside(const QString &path, const QString &folder)
{
    const Qt::CaseSensitivity cs =
#ifdef Q_OS_WIN
        Qt::CaseInsensitive;
#else
        Qt::CaseSensitive;
#endif
    const QString a = QDir::cleanPath(path), b = QDir::cleanPath(folder);
    return a.compare(b, cs) == 0 || a.startsWith(b + QLatin1Char('/'), cs);
}

} // namespace

QString AppPaths::identifier()
{
    return AppConfig::get().identifier;
}

QString AppPaths::configDir()
{
    QMutexLocker lock(&overrideMutex);
    const QString config = configOverride.isEmpty() ? platformConfigFolder() : configOverride;
    const QString data = localDataOverride.isEmpty() ? platformFolder(QStandardPaths::GenericDataLocation)
                                                     : localDataOverride;
    // Whatever the platform or the environment say, a configuration folder inside the
    // local data folder moves beside it.
    if (isSameOrInside(config, data))
        return QDir::cleanPath(data) + QStringLiteral("-config");
    return config;
}

QString AppPaths::localDataDir()
{
    QMutexLocker lock(&overrideMutex);
    return localDataOverride.isEmpty() ? platformFolder(QStandardPaths::GenericDataLocation)
                                       : localDataOverride;
}

bool AppPaths::ensureCreated()
{
    return OwnerOnly::makeFolder(configDir()) && OwnerOnly::makeFolder(localDataDir());
}

void AppPaths::overrideRoots(const QString &configDir, const QString &localDataDir)
{
    QMutexLocker lock(&overrideMutex);
    configOverride = configDir;
    localDataOverride = localDataDir;
}
