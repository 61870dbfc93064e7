#include "app/data/FileStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "host/config/AppPaths.h"
#include "host/config/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw AppError(message, QStringLiteral("FILE_ERROR"));
}

// True when `path` (absolute, clean) lies inside `base` (absolute, clean).
bool isInside(const QString &path, const QString &base)
{
    return path == base || path.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
}

// The real location of a path whose tail may not exist yet: the nearest existing ancestor
// is resolved through links, the rest appended. A dangling link is followed to where it
// points, since a write through it would land there. Empty when the links loop.
QString realLocation(const QString &absolute, int depth = 0)
{
    constexpr int kMaxLinks = 32;
    QString existing = absolute;
    QString rest;
    while (!existing.isEmpty()) {
        const QFileInfo info(existing);
        if (info.exists())
            break;
        if (info.isSymLink()) {
            const QString target = info.symLinkTarget();
            if (depth >= kMaxLinks || target.isEmpty())
                return {};
            return realLocation(QDir::cleanPath(target + rest), depth + 1);
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return absolute;
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return (canonical.isEmpty() ? existing : canonical) + rest;
}

// "", "." and "./" name the base folder itself: removing or replacing it would take every
// file of the application with it.
bool namesBaseFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.isEmpty() || clean == QLatin1String(".");
}

QString plainBaseName(const QString &name)
{
    QString base = name;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    base.remove(QChar(0));
    base = base.trimmed();
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        base.clear();
    return base.isEmpty() ? QStringLiteral("file") : base;
}

} // namespace

BrowserFile BrowserFile::fromPath(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    return BrowserFile{QFileInfo(path).fileName(), file.readAll()};
}

FileStore::FileStore(QString baseDir) : m_baseDir(std::move(baseDir)) {}

QString FileStore::baseDir() const
{
    return QDir::cleanPath(m_baseDir.isEmpty() ? AppPaths::localDataDir() : m_baseDir);
}

QString FileStore::refusal(const QString &path)
{
    if (path.contains(QChar(0)))
        return QStringLiteral("Path contains a NUL character");
    if (path.contains(QLatin1Char('\\')))
        return QStringLiteral("Path contains a backslash: %1").arg(path);
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch() || QDir::isAbsolutePath(path))
        return QStringLiteral("Path must be relative: %1").arg(path);
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("Path leaves the data folder: %1").arg(path);
    return {};
}

QString FileStore::resolveForChange(const QString &path) const
{
    if (namesBaseFolder(path))
        fail(QStringLiteral("Path names the whole data folder: \"%1\"").arg(path));
    return resolve(path);
}

QString FileStore::resolve(const QString &path) const
{
    const QString why = refusal(path);
    if (!why.isEmpty())
        fail(why);
    const QString base = baseDir();
    const QString absolute = QDir::cleanPath(base + QLatin1Char('/') + path);
    const QString realBase = realLocation(base);
    if (!isInside(absolute, base) || !isInside(realLocation(absolute), realBase))
        fail(QStringLiteral("Path leaves the data folder: %1").arg(path));
    return absolute;
}

void FileStore::ensureDir(const QString &path) const
{
    if (path.isEmpty())
        return;
    if (namesBaseFolder(path))
        fail(QStringLiteral("Path names the whole data folder: \"%1\"").arg(path));
    const QString absolute = resolve(path);
    // Backups, exports and uploads hold the shop's data: the owner's only.
    if (!OwnerOnly::makeFolder(absolute))
        fail(QStringLiteral("Could not create the folder %1").arg(path));
}

void FileStore::ensureParent(const QString &path) const
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !namesBaseFolder(path.left(slash)))
        ensureDir(path.left(slash));
}

QString FileStore::create(const QString &path, const QByteArray &content) const
{
    const QString absolute = resolveForChange(path);
    ensureParent(path);
    QSaveFile file(absolute);
    // The modes are set on the temporary file, so the content is never readable by others.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    if (file.write(content) != content.size() || !file.commit())
        fail(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    return path;
}

QString FileStore::createText(const QString &path, const QString &text) const
{
    return create(path, text.toUtf8());
}

QByteArray FileStore::read(const QString &path) const
{
    QFile file(resolve(path));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

QString FileStore::readText(const QString &path) const
{
    return QString::fromUtf8(read(path));
}

bool FileStore::remove(const QString &path, bool recursive) const
{
    const QString absolute = resolveForChange(path);
    const QFileInfo info(absolute);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (info.isDir() && !info.isSymLink()) {
        QDir dir(absolute);
        const bool removed = recursive ? dir.removeRecursively() : dir.rmdir(absolute);
        if (!removed)
            fail(QStringLiteral("Could not remove %1").arg(path));
        return true;
    }
    if (!QFile::remove(absolute))
        fail(QStringLiteral("Could not remove %1").arg(path));
    return true;
}

bool FileStore::exists(const QString &path) const
{
    return QFileInfo::exists(resolve(path));
}

QString FileStore::rename(const QString &oldPath, const QString &newPath) const
{
    const QString from = resolveForChange(oldPath);
    const QString to = resolveForChange(newPath);
    const QFileInfo source(from);
    if (!source.exists() && !source.isSymLink())
        fail(QStringLiteral("Could not move %1: it does not exist").arg(oldPath));
    if (from == to)
        return newPath;
    ensureParent(newPath);
    // One system call that replaces the destination in place: nothing is removed first, so
    // a failed move leaves both files as they were, and a move onto another name of the
    // same file changes nothing.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            error);
    if (error)
        fail(QStringLiteral("Could not move %1 to %2: %3")
                 .arg(oldPath, newPath, QString::fromLocal8Bit(error.message().c_str())));
    return newPath;
}

QString FileStore::fullPath(const QString &path) const
{
    return resolve(path);
}

QString FileStore::existingFile(const QString &path) const
{
    if (path.isEmpty())
        return {};
    try {
        const QString full = resolve(path);
        return QFileInfo(full).isFile() ? full : QString();
    } catch (const std::exception &) {
        return {};
    }
}

QUrl FileStore::url(const QString &path) const
{
    if (path.isEmpty())
        return {};
    return QUrl::fromLocalFile(resolve(path));
}

QString FileStore::saveBrowserFile(const BrowserFile &file, const QString &folder, const QString &name) const
{
    const QString fileName =
        name.isEmpty()
            ? QString::number(Clock::current().now().toMSecsSinceEpoch()) + QLatin1Char('_') + plainBaseName(file.name)
            : plainBaseName(name);
    const QString path =
        folder.isEmpty() ? fileName : QLatin1String(datafolders::Uploads) + QLatin1Char('/') + folder + QLatin1Char('/') + fileName;
    return create(path, file.data);
}

FileStore &fileStore()
{
    static FileStore store;
    return store;
}
