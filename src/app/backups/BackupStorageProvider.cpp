/*
 * Gives the base behaviour of a backup storage and the choice of the active one. The basic
 * operations throw NOT_IMPLEMENTED until a storage overrides them, while saveFile() and open()
 * already work on top of save() and read(), at the price of holding the whole backup in memory.
 */
#include "app/backups/BackupStorageProvider.h"

#include "app/backups/LocalBackupStorage.h"
#include "app/core/AppError.h"

#include <QBuffer>

// Does not return, which is why the non-void methods below need no return statement after calling
// it.
void BackupStorageProvider::notImplemented(const char *operation)
{
    throw AppError(QStringLiteral("BackupStorageProvider.%1 must be implemented").arg(QLatin1String(operation)),
                   QStringLiteral("NOT_IMPLEMENTED"));
}

QString BackupStorageProvider::id() const { notImplemented("id"); }
QList<BackupRecord> BackupStorageProvider::list() const { notImplemented("list"); }
BackupRecord BackupStorageProvider::save(const QString &, const QByteArray &) const { notImplemented("save"); }
QByteArray BackupStorageProvider::read(const QString &) const { notImplemented("read"); }
bool BackupStorageProvider::remove(const QString &) const { notImplemented("delete"); }

BackupRecord BackupStorageProvider::saveFile(const QString &name, QFile &file) const
{
    // The caller may have just written the file, leaving its position at the end; without the seek
    // readAll() would give nothing.
    if (!file.seek(0))
        throw AppError(QStringLiteral("Could not read the backup: %1").arg(file.errorString()), QStringLiteral("BACKUP_READ"));
    return save(name, file.readAll());
}

std::unique_ptr<QIODevice> BackupStorageProvider::open(const QString &name) const
{
    auto buffer = std::make_unique<QBuffer>();
    // The data must be set before the buffer is opened, as QBuffer ignores setData() while open.
    buffer->setData(read(name));
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}
bool BackupStorageProvider::exists(const QString &) const { notImplemented("exists"); }

const BackupStorageProvider &BackupStorageProvider::active()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const LocalBackupStorage local;
    return local;
}
