#pragma once

#include <QFile>
#include <QTemporaryFile>

#include <memory>

#include "app/backups/BackupProgress.h"
#include "app/backups/BackupRecord.h"
#include "app/backups/SnapshotRestorer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class BackupStorageProvider;

// The backup operations behind the backups page and the automatic backup: create, list,
// prune, delete, import and restore. Only one create or restore runs at a time in the
// process; a second one fails at once. Rights are checked here when a check is given (the
// page passes the signed-in user's; the scheduler runs without one).
class BackupOperations
{
public:
    using PermissionCheck = std::function<bool(const QString &permission)>;

    struct DeleteOutcome
    {
        QStringList deleted;
        QList<QPair<QString, QString>> failed; // name, error message
    };

    static const QStringList &createSteps();
    static const QStringList &restoreSteps();

    explicit BackupOperations(PermissionCheck can = {});

    BackupRecord createBackup(const BackupProgressCallback &progress = {}, bool automatic = false) const;
    QList<BackupRecord> listBackups() const;
    // Keeps the newest `keep` automatic backups (a number below 0 or not a number keeps none).
    int pruneAutoBackups(const QVariant &keep) const;
    bool deleteBackup(const QString &name) const;
    DeleteOutcome deleteBackups(const QStringList &names) const;
    // Reads and checks the whole file as a restore would before it is stored.
    // `passphrase` empty: the owner's, then the built-in one; AppError PASSPHRASE_REQUIRED
    // when neither opens the file, BACKUP_FILE_DAMAGED when it is cut short or changed.
    BackupRecord importBackup(const QByteArray &bytes, const QString &fileName, const QString &passphrase = {}) const;
    SnapshotRestorer::Result restoreBackup(const QString &name, const BackupProgressCallback &progress = {},
                                           const QString &passphrase = {}) const;
    // The stored file's bytes, for handing to the user.
    QByteArray readBackup(const QString &name) const;
    // Hands a copy to the user (ExportFiles::saveBackupFile: "exports/<name>", shown in the
    // file manager, on the desktop); what that returns.
    std::optional<QString> downloadBackup(const QString &name) const;
    // Refuses (AppError DB_DAMAGED) when the database file fails its integrity check, as a
    // backup does before it reads anything. The server build checks nothing here.
    static void checkDatabase();

    static QString notOpenedMessage();
    static QString fileDamagedMessage();
    bool exists(const QString &name) const;

    static bool isBackupBusy();
    static void withBackupLock(const std::function<void()> &task);

    // The database file the snapshot reads (empty in the server build).
    static QString databasePath();

    // Throws FORBIDDEN when the check given at construction refuses `permission`.
    void require(const char *permission) const;

private:
    QByteArray decrypt(const QByteArray &file, const QString &passphrase) const;
    // decrypt() a piece at a time from `file` into `out`, which holds the archive afterwards.
    void decryptInto(QIODevice &file, QFile &out, const QString &passphrase) const;
    // Runs `open` with the given passphrase, else with each known one, telling a damaged
    // file from a passphrase that does not open it.
    template <class Open>
    auto withPassphrases(const QString &passphrase, Open open) const -> decltype(open(passphrase));
    // A new, empty file of the owner's in the private backups folder, removed with its object.
    static std::unique_ptr<QTemporaryFile> workFile();
    const BackupStorageProvider &storage() const;

    PermissionCheck m_can;
};
