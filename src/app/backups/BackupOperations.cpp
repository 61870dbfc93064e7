#include "app/backups/BackupOperations.h"

#include "app/archive/ZipReader.h"
#include "app/archive/ZipWriter.h"
#include "app/backups/BackupCipher.h"
#include "app/backups/BackupNames.h"
#include "app/backups/BackupPassphrase.h"
#include "app/backups/BackupStorageProvider.h"
#include "app/exports/ExportFiles.h"
#include "app/backups/LocalBackupStorage.h"
#include "app/backups/PieceRelay.h"
#include "app/backups/SnapshotReadConnection.h"
#include "app/backups/SnapshotWriter.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/DbDriver.h"
#include "app/data/FileStore.h"
#include "app/i18n/Translator.h"
#include "host/sql/SqlService.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryFile>

#include <atomic>
#include <functional>
#include <cmath>
#include <memory>

namespace {

std::atomic<bool> busy{false};

// The data entry is hundreds of megabytes of repetitive JSON: the fastest level already shrinks
// it several times over, and the backup is done in a fraction of the time of level 6.
constexpr int BackupDeflateLevel = 1;

QString notRecognizedMessage() { return QStringLiteral("This file is not a recognized Quvenda backup"); }

[[noreturn]] void missingData()
{
    throw AppError(QStringLiteral("Backup archive is missing its data"), QStringLiteral("BACKUP_NO_DATA"));
}

// The data entry of a decrypted archive, refused when absent or empty.
const ZipEntryInfo &dataEntry(const ZipReader &reader)
{
    const ZipEntryInfo *entry = reader.find(QStringLiteral("data.json"));
    if (!entry || entry->storedSize == 0)
        missingData();
    return *entry;
}

SnapshotRestorer::OpenText textOf(const ZipReader &reader, const ZipEntryInfo &entry)
{
    return [&reader, &entry]() -> JsonPullParser::Fill {
        auto stream = std::make_shared<ZipEntryStream>(reader.open(entry));
        return [stream](char *buffer, qint64 max) { return stream->read(buffer, max); };
    };
}

} // namespace

const QStringList &BackupOperations::createSteps()
{
    static const QStringList steps{QStringLiteral("snapshot"), QStringLiteral("compress"), QStringLiteral("encrypt"),
                                   QStringLiteral("store")};
    return steps;
}

const QStringList &BackupOperations::restoreSteps()
{
    static const QStringList steps{QStringLiteral("read"), QStringLiteral("decrypt"), QStringLiteral("decompress"),
                                   QStringLiteral("restore")};
    return steps;
}

BackupOperations::BackupOperations(PermissionCheck can) : m_can(std::move(can)) {}

const BackupStorageProvider &BackupOperations::storage() const { return BackupStorageProvider::active(); }

QString BackupOperations::databasePath()
{
    // The server's URL holds its password: it never goes near a path or a message.
    return dbDialect() == SqlDialect::Mysql ? QString() : SqlService::resolvePath(connectionUrl());
}

void BackupOperations::require(const char *permission) const
{
    if (m_can && !m_can(QLatin1String(permission)))
        throw AppError(QStringLiteral("You do not have permission to do this"), QStringLiteral("FORBIDDEN"));
}

bool BackupOperations::isBackupBusy() { return busy.load(); }

void BackupOperations::withBackupLock(const std::function<void()> &task)
{
    bool expected = false;
    if (!busy.compare_exchange_strong(expected, true))
        throw AppError(QStringLiteral("Another backup operation is in progress"), QStringLiteral("BACKUP_BUSY"));
    struct Release
    {
        ~Release() { busy.store(false); }
    } release;
    task();
}

BackupRecord BackupOperations::createBackup(const BackupProgressCallback &progress, bool automatic) const
{
    if (!automatic)
        require("backups.create");
    BackupRecord saved;
    withBackupLock([&] {
        const QDateTime moment = Clock::current().now();
        reportProgress(progress, {QStringLiteral("snapshot"), 0, 0, {}, {}});
        // The archive and its encrypted copy go to files of their own in the private backups
        // folder, a buffer at a time; the sealed one is moved into place whole. A failure
        // (a full disk) leaves neither behind and no backup of the name.
        std::unique_ptr<QTemporaryFile> archive = workFile();
        ZipWriter writer(archive.get(), moment, BackupDeflateLevel);
        SnapshotWriter snapshot(databasePath());
        // Deflating the data costs about as much as reading it: the archive takes the JSON
        // on a thread of its own while the next rows are read.
        PieceRelay deflating([&writer](QByteArrayView piece) { writer.write(piece); });
        snapshot.write([&](QByteArrayView piece) { deflating.push(piece); }, progress,
                       [&](const QJsonObject &meta) {
                           QJsonObject manifest = meta;
                           manifest.insert(QStringLiteral("auto"), automatic);
                           manifest.insert(QStringLiteral("entry"), QStringLiteral("data.json"));
                           writer.add(QStringLiteral("manifest.json"), QJsonDocument(manifest).toJson(QJsonDocument::Compact));
                           writer.beginEntry(QStringLiteral("data.json"));
                       });
        reportProgress(progress, {QStringLiteral("compress"), 0, 0, {}, {}});
        deflating.finish();
        writer.endEntry();
        writer.finish();
        reportProgress(progress, {QStringLiteral("encrypt"), 0, 0, {}, {}});
        // A full disk shows when the last buffered bytes go out: said as a failed write.
        if (!archive->flush())
            throw AppError(QStringLiteral("Could not write the archive: %1").arg(archive->errorString()), QStringLiteral("BACKUP_WRITE"));
        std::unique_ptr<QTemporaryFile> sealed = workFile();
        if (!archive->seek(0))
            throw AppError(QStringLiteral("Could not read the archive: %1").arg(archive->errorString()), QStringLiteral("BACKUP_READ"));
        BackupCipher::encryptBackup(*archive, *sealed, BackupPassphrase::current());
        archive.reset();
        reportProgress(progress, {QStringLiteral("store"), 0, 0, {}, {}});
        // Two backups in one second would share a name: the later one takes a number.
        const QString base = backupnames::backupFileName(moment, automatic);
        QString name = base;
        for (int n = 1; storage().exists(name); ++n)
            name = base.chopped(4) + u'-' + QString::number(n) + QLatin1String(backupnames::Extension);
        saved = storage().saveFile(name, *sealed);
        reportProgress(progress, {QStringLiteral("done"), 0, 0, {}, saved.name});
    });
    return saved;
}

QList<BackupRecord> BackupOperations::listBackups() const { return storage().list(); }

int BackupOperations::pruneAutoBackups(const QVariant &keep) const
{
    bool ok = false;
    const double wanted = keep.toDouble(&ok);
    const qint64 kept = ok && std::isfinite(wanted) && wanted >= 0 ? qint64(std::floor(wanted)) : 0;
    qint64 seen = 0;
    int deleted = 0;
    for (const BackupRecord &record : listBackups()) {
        if (!record.automatic || ++seen <= kept)
            continue;
        try {
            if (storage().remove(record.name))
                ++deleted;
        } catch (const std::exception &) {
        }
    }
    return deleted;
}

bool BackupOperations::deleteBackup(const QString &name) const
{
    require("backups.delete");
    return storage().remove(name);
}

BackupOperations::DeleteOutcome BackupOperations::deleteBackups(const QStringList &names) const
{
    require("backups.delete");
    DeleteOutcome outcome;
    for (const QString &name : names) {
        try {
            storage().remove(name);
            outcome.deleted.append(name);
        } catch (const std::exception &error) {
            outcome.failed.append({name, errorText(error)});
        }
    }
    return outcome;
}

QString BackupOperations::notOpenedMessage()
{
    return tr_key("This backup could not be opened: it was protected with another passphrase, or the file is damaged.");
}

QString BackupOperations::fileDamagedMessage() { return tr_key("This backup file is damaged and cannot be opened."); }

std::unique_ptr<QTemporaryFile> BackupOperations::workFile()
{
    const QString folder = LocalBackupStorage::folder();
    fileStore().ensureDir(folder);
    // Named apart from any backup (".qbk"), so no list shows it; readable by the owner only.
    auto file = std::make_unique<QTemporaryFile>(fileStore().fullPath(folder) + QStringLiteral("/.work-XXXXXX.part"));
    if (!file->open())
        throw AppError(QStringLiteral("Could not write %1: %2").arg(folder, file->errorString()), QStringLiteral("BACKUP_WRITE"));
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

void BackupOperations::decryptInto(QIODevice &file, QFile &out, const QString &passphrase) const
{
    withPassphrases(passphrase, [&](const QString &phrase) {
        if (!file.seek(0) || !out.resize(0) || !out.seek(0))
            throw AppError(QStringLiteral("Could not read the backup: %1").arg(file.errorString()), QStringLiteral("BACKUP_READ"));
        BackupCipher::decryptBackup(file, out, phrase);
        return true;
    });
    if (!out.flush())
        throw AppError(QStringLiteral("Could not write the archive: %1").arg(out.errorString()), QStringLiteral("BACKUP_WRITE"));
}

QByteArray BackupOperations::decrypt(const QByteArray &file, const QString &passphrase) const
{
    return withPassphrases(passphrase, [&file](const QString &phrase) { return BackupCipher::decryptBackup(file, phrase); });
}

template <class Open>
auto BackupOperations::withPassphrases(const QString &passphrase, Open open) const -> decltype(open(passphrase))
{
    // A file cut short or changed under the right key is damaged, whatever passphrase is
    // tried: no passphrase is asked for. A tag that fails under every key may be either.
    const auto attempt = [&open](const QString &phrase) {
        try {
            return open(phrase);
        } catch (const AppError &error) {
            if (error.code() == QLatin1String("BACKUP_TRUNCATED") || error.code() == QLatin1String("BACKUP_CORRUPT"))
                throw AppError(fileDamagedMessage(), QStringLiteral("BACKUP_FILE_DAMAGED"));
            throw;
        }
    };
    if (!passphrase.isEmpty()) {
        try {
            return attempt(passphrase);
        } catch (const AppError &error) {
            if (error.code() != QLatin1String("BACKUP_DECRYPT"))
                throw;
            throw AppError(notOpenedMessage(), error.code());
        }
    }
    for (const QString &candidate : BackupPassphrase::candidates()) {
        try {
            return attempt(candidate);
        } catch (const AppError &error) {
            if (error.code() != QLatin1String("BACKUP_DECRYPT"))
                throw;
        }
    }
    throw AppError(notOpenedMessage(), QStringLiteral("PASSPHRASE_REQUIRED"));
}

BackupRecord BackupOperations::importBackup(const QByteArray &bytes, const QString &fileName, const QString &passphrase) const
{
    require("backups.create");
    if (!BackupCipher::isBackupFile(bytes))
        throw AppError(notRecognizedMessage(), QStringLiteral("BACKUP_NOT_RECOGNIZED"));
    {
        const QByteArray archive = decrypt(bytes, passphrase);
        const ZipReader reader(archive);
        const ZipEntryInfo &entry = dataEntry(reader);
        SnapshotRestorer::check(textOf(reader, entry));
    }
    const QString stem = backupnames::importStem(fileName);
    const QString extension = QLatin1String(backupnames::Extension);
    QString name = stem + extension;
    for (int n = 1; storage().exists(name); ++n) {
        if (n > 999)
            throw AppError(QStringLiteral("Too many backups share this name; rename the file and try again"),
                           QStringLiteral("BACKUP_EXISTS"));
        name = stem + u'-' + QString::number(n) + extension;
    }
    return storage().save(name, bytes);
}

SnapshotRestorer::Result BackupOperations::restoreBackup(const QString &name, const BackupProgressCallback &progress,
                                                         const QString &passphrase) const
{
    require("backups.edit");
    SnapshotRestorer::Result result;
    withBackupLock([&] {
        reportProgress(progress, {QStringLiteral("read"), 0, 0, {}, {}});
        const std::unique_ptr<QIODevice> file = storage().open(name);
        if (!BackupCipher::isBackupFile(file->peek(BackupCipher::SignatureSize)))
            throw AppError(notRecognizedMessage(), QStringLiteral("BACKUP_NOT_RECOGNIZED"));
        reportProgress(progress, {QStringLiteral("decrypt"), 0, 0, {}, {}});
        // Decrypted into a file of its own, a buffer at a time; no row is read before the
        // tag has proved the whole archive, and the archive is then read from that file.
        const std::unique_ptr<QTemporaryFile> opened = workFile();
        decryptInto(*file, *opened, passphrase);
        if (!opened->seek(0))
            throw AppError(QStringLiteral("Could not read the archive: %1").arg(opened->errorString()), QStringLiteral("BACKUP_READ"));
        reportProgress(progress, {QStringLiteral("decompress"), 0, 0, {}, {}});
        // The archive is read from that file a buffer at a time: memory holds the headers,
        // one stream's buffers and the row being written, whatever the size of the shop.
        const ZipReader reader(opened.get());
        const ZipEntryInfo &entry = dataEntry(reader);
        reportProgress(progress, {QStringLiteral("restore"), 0, 0, {}, {}});
        result = SnapshotRestorer().restore(textOf(reader, entry), progress);
        reportProgress(progress, {QStringLiteral("done"), 0, 0, {}, name});
    });
    return result;
}

QByteArray BackupOperations::readBackup(const QString &name) const { return storage().read(name); }

std::optional<QString> BackupOperations::downloadBackup(const QString &name) const
{
    const std::optional<QString> saved = ExportFiles::saveBackupFile(readBackup(name), name);
    // The copy is as private as the backup it came from.
    if (saved && saved->startsWith(QLatin1String(datafolders::Exports) + u'/'))
        QFile::setPermissions(fileStore().fullPath(*saved), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return saved;
}

void BackupOperations::checkDatabase()
{
    if (dbDialect() == SqlDialect::Mysql)
        return;
    SnapshotReadConnection db(databasePath());
    db.begin();
    db.requireIntact();
}

bool BackupOperations::exists(const QString &name) const { return storage().exists(name); }
