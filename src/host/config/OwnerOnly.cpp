/*
 * Makes folders from the nearest existing ancestor downwards and creates empty files without
 * truncating existing ones, both reporting failure through the return value.
 */
#include "host/config/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

constexpr QFile::Permissions FolderModes = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions FileModes = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

bool OwnerOnly::makeFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (clean.isEmpty())
        return false;
    // The missing ancestors, nearest to the root last.
    QStringList missing;
    for (QString folder = clean; !QFileInfo::exists(folder);) {
        // Prepending puts the outermost folder first: with only /a present, /a/b/c gives /a/b,
        // then /a/b/c, so each mkdir finds its parent.
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder, FolderModes) && !QFileInfo(folder).isDir())
            return false;
    }
    if (!QFileInfo(clean).isDir())
        return false;
    // Also tightens a target that existed before; ancestors that already existed keep their modes.
    QFile::setPermissions(clean, FolderModes);
    return true;
}

bool OwnerOnly::makeFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    // NewOnly refuses a file that appeared since the check above, which then counts as success.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, FileModes) || QFileInfo::exists(path);
}
