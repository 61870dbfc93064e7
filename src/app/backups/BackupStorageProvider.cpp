#include "app/backups/BackupStorageProvider.h"

#include "app/backups/LocalBackupStorage.h"
#include "app/core/AppError.h"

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
bool BackupStorageProvider::exists(const QString &) const { notImplemented("exists"); }

const BackupStorageProvider &BackupStorageProvider::active()
{
    static const LocalBackupStorage local;
    return local;
}
