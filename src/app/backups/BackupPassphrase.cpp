/*
 * Chooses the passphrase that encrypts and opens backups: the owner's, read from a file in the
 * configuration folder, or the one built in. current(), usesBuiltIn() and candidates() read that
 * file afresh on each call, so a change made by setOwn() takes effect at the next call with no
 * cache to refresh. No file and an empty file mean the same thing here.
 */
#include "app/backups/BackupPassphrase.h"

#include "app/core/AppError.h"
#include "app/shell/StoreRights.h"
#include "host/config/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#ifndef QUVENDA_BACKUP_PASSPHRASE
#define QUVENDA_BACKUP_PASSPHRASE "quvenda-backup-v1::c978998c-b5db-4782-a133-5777d1178b22"
#endif

namespace {

QString ownPassphrase()
{
    // A file that cannot be opened gives an empty text, which the callers take as no passphrase of
    // the owner's own.
    QFile file(BackupPassphrase::filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString BackupPassphrase::builtIn() { return QStringLiteral(QUVENDA_BACKUP_PASSPHRASE); }

QString BackupPassphrase::filePath() { return AppPaths::configDir() + QStringLiteral("/backup-passphrase"); }

QString BackupPassphrase::current()
{
    const QString own = ownPassphrase();
    return own.isEmpty() ? builtIn() : own;
}

bool BackupPassphrase::usesBuiltIn() { return ownPassphrase().isEmpty(); }

QStringList BackupPassphrase::candidates()
{
    const QString own = ownPassphrase();
    // When both passphrases are equal the list holds one entry, so the same one is not tried
    // twice.
    if (own.isEmpty() || own == builtIn())
        return {builtIn()};
    return {own, builtIn()};
}

void BackupPassphrase::setOwn(const QString &passphrase)
{
    StoreRights::require(QStringLiteral("backups.edit"));
    // Removing the file is what returns to the built-in passphrase; this comes before the length
    // check, which would refuse an empty text.
    if (passphrase.isEmpty()) {
        QFile::remove(filePath());
        return;
    }
    // size() counts UTF-16 units, not bytes: seven letters are refused, eight pass.
    if (passphrase.size() < MinimumLength)
        throw AppError(QStringLiteral("The passphrase must have at least %1 characters").arg(MinimumLength),
                       QStringLiteral("PASSPHRASE_SHORT"));
    QDir().mkpath(AppPaths::configDir());
    QSaveFile file(filePath());
    // The permissions are set on the temporary file, so the secret is never readable by others.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(passphrase.toUtf8()) < 0 || !file.commit())
        throw AppError(QStringLiteral("The passphrase could not be saved"), QStringLiteral("PASSPHRASE_WRITE"));
}
