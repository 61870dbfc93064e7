/*
 * Works out where the bridge's runtime, script, log and data folder are, starting from two folders
 * that in() has freed of the verbatim prefix. The file paths are derived from those folders on
 * each call and given with native separators, and available() looks at the disk anew each time.
 */
#include "host/whatsapp/BridgePaths.h"

#include "host/config/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

BridgePaths BridgePaths::standard()
{
    const QString programDir = simplifyWindowsPath(QCoreApplication::applicationDirPath());
    return in(QDir(programDir).filePath(QStringLiteral("resources/wa-bridge")),
              QDir(simplifyWindowsPath(AppPaths::localDataDir())).filePath(QStringLiteral("whatsapp")));
}

BridgePaths BridgePaths::in(const QString &bridgeDir, const QString &dataDir)
{
    return {simplifyWindowsPath(bridgeDir), simplifyWindowsPath(dataDir)};
}

QString BridgePaths::runtimeName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("node.exe");
#else
    return QStringLiteral("node");
#endif
}

QString BridgePaths::simplifyWindowsPath(const QString &path)
{
    static const QString unc = QStringLiteral("\\\\?\\UNC\\");
    static const QString verbatim = QStringLiteral("\\\\?\\");
    // The longer prefix must be tested first, because it also starts with the shorter one:
    // "\\?\UNC\server\share" would otherwise become "UNC\server\share", which is a relative path.
    if (path.startsWith(unc))
        return QStringLiteral("\\\\") + path.mid(unc.size());
    if (path.startsWith(verbatim))
        return path.mid(verbatim.size());
    return path;
}

QString BridgePaths::nodePath() const
{
    return QDir::toNativeSeparators(QDir(bridgeDir).filePath(runtimeName()));
}

QString BridgePaths::scriptPath() const
{
    return QDir::toNativeSeparators(QDir(bridgeDir).filePath(QStringLiteral("bridge.cjs")));
}

QString BridgePaths::logPath() const
{
    return QDir::toNativeSeparators(QDir(dataDir).filePath(QStringLiteral("bridge.log")));
}

bool BridgePaths::available() const
{
    // exists() follows links; a dangling link still counts as an entry.
    const auto present = [](const QString &path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    // Only presence is checked, so a start can still fail after this returned true.
    return present(nodePath()) && present(scriptPath());
}
