/*
 * Keeps backups as plain files in one folder of the local data folder, chosen by the database
 * dialect. Every public call that takes a name turns it into a relative path through path(), which
 * checks it first, and then works through the file store or on the full path. Writing refuses a
 * name already taken, narrows the file's permissions to its owner and answers with a record read
 * back from the disk. Nothing is cached, so list() looks at the folder anew each time.
 */
#include "app/backups/LocalBackupStorage.h"

#include "app/backups/BackupNames.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/DbDriver.h"
#include "app/data/FileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

QString LocalBackupStorage::folder()
{
    return QLatin1String(dbDialect() == SqlDialect::Mysql ? datafolders::MysqlBackups : datafolders::SqliteBackups);
}

QString LocalBackupStorage::location() const { return fileStore().fullPath(folder()); }

QString LocalBackupStorage::path(const QString &name)
{
    backupnames::checkPlain(name);
    return folder() + u'/' + name;
}

// Joins the name as it is, so callers check it first: list() with isPlain, the two saves through
// path(). A file that is not there leaves size and createdAt as BackupRecord starts them.
BackupRecord LocalBackupStorage::record(const QString &name) const
{
    BackupRecord record;
    record.name = name;
    record.location = location();
    record.automatic = backupnames::isAutomatic(name);
    const QFileInfo info(record.location + u'/' + name);
    if (info.exists()) {
        record.size = info.size();
        // Some file systems keep no birth time; the last change stands in for it.
        record.createdAt = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    }
    return record;
}

QList<BackupRecord> LocalBackupStorage::list() const
{
    QList<BackupRecord> records;
    try {
        fileStore().ensureDir(folder());
    } catch (const AppError &) {
        // A folder that cannot be made gives an empty list, not an error.
        return records;
    }
    const QDir dir(location());
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        if (name.endsWith(QLatin1String(backupnames::Extension)) && backupnames::isPlain(name))
            records.append(record(name));
    // Newest first, records without a date last, equal dates by name from Z to A, so the order
    // does not depend on how the folder was read.
    std::sort(records.begin(), records.end(), [](const BackupRecord &a, const BackupRecord &b) {
        if (a.createdAt.isValid() != b.createdAt.isValid())
            return a.createdAt.isValid();
        if (a.createdAt != b.createdAt)
            return a.createdAt > b.createdAt;
        return a.name > b.name;
    });
    return records;
}

BackupRecord LocalBackupStorage::save(const QString &name, const QByteArray &bytes) const
{
    const QString relative = path(name);
    if (fileStore().exists(relative))
        throw AppError(QStringLiteral("A backup with this name already exists"), QStringLiteral("BACKUP_EXISTS"));
    fileStore().create(relative, bytes);
    // Only the owner reads a backup: it holds every record of the shop.
    QFile::setPermissions(fileStore().fullPath(relative), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    BackupRecord saved = record(name);
    // The file could not be looked up after writing: the record is completed from the bytes just
    // written and the current time.
    if (!saved.createdAt.isValid()) {
        saved.size = bytes.size();
        saved.createdAt = Clock::current().now();
    }
    return saved;
}

QByteArray LocalBackupStorage::read(const QString &name) const { return fileStore().read(path(name)); }

BackupRecord LocalBackupStorage::saveFile(const QString &name, QFile &file) const
{
    const QString relative = path(name);
    if (fileStore().exists(relative))
        throw AppError(QStringLiteral("A backup with this name already exists"), QStringLiteral("BACKUP_EXISTS"));
    const QString target = fileStore().fullPath(relative);
    // Written whole beside it in the same folder: the move is the one step that makes it a backup.
    // A temporary file moved into place is the backup now: it must outlive its object.
    auto *temporary = qobject_cast<QTemporaryFile *>(&file);
    if (temporary)
        temporary->setAutoRemove(false);
    // Buffered bytes must reach the file before it gets its final name. QFile::rename does not
    // overwrite, so a backup that appeared since the check above makes this fail.
    if (!file.flush() || !file.rename(target)) {
        // Still only a temporary file, so it goes with its object again.
        if (temporary)
            temporary->setAutoRemove(true);
        throw AppError(QStringLiteral("Could not write %1: %2").arg(relative, file.errorString()), QStringLiteral("BACKUP_WRITE"));
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return record(name);
}

std::unique_ptr<QIODevice> LocalBackupStorage::open(const QString &name) const
{
    auto file = std::make_unique<QFile>(fileStore().fullPath(path(name)));
    if (!file->open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Could not read %1: %2").arg(path(name), file->errorString()), QStringLiteral("BACKUP_READ"));
    return file;
}

bool LocalBackupStorage::remove(const QString &name) const
{
    const QString relative = path(name);
    if (!fileStore().exists(relative))
        return false;
    return fileStore().remove(relative);
}

bool LocalBackupStorage::exists(const QString &name) const { return fileStore().exists(path(name)); }
