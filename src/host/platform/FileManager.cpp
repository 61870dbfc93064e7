/*
 * Asks the desktop to show files: Windows gets one Explorer process per path, while elsewhere each
 * distinct folder is opened once through the desktop's URL handler.
 */
#include "host/platform/FileManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool FileManager::reveal(const QStringList &absolutePaths)
{
#ifdef Q_OS_WIN
    bool started = false;
    // The launch stands left of the ||, so a path is still tried after an earlier one succeeded;
    // one success gives true, an empty list false.
    for (const QString &path : absolutePaths)
        started = QProcess::startDetached(QStringLiteral("explorer.exe"),
                                          {QStringLiteral("/select,") + QDir::toNativeSeparators(path)}) || started;
    return started;
#else
    // Selecting an item is not portable across Linux file managers: open the folder.
    QStringList folders;
    for (const QString &path : absolutePaths) {
        const QFileInfo info(path);
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    bool opened = false;
    for (const QString &folder : folders)
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) || opened;
    return opened;
#endif
}
