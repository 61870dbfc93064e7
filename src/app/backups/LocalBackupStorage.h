#pragma once

#include "app/backups/BackupStorageProvider.h"

// Backup files in the folder "sqliteBackups" ("mysqlBackups" for the MySQL dialect) of the
// local data folder, through the file store. Every name is checked to be a plain ".qbk"
// file name before it reaches the folder.
class LocalBackupStorage final : public BackupStorageProvider
{
public:
    QString id() const override { return QStringLiteral("local"); }
    QString label() const override { return QStringLiteral("Local storage"); }
    QList<BackupRecord> list() const override;
    BackupRecord save(const QString &name, const QByteArray &bytes) const override;
    QByteArray read(const QString &name) const override;
    BackupRecord saveFile(const QString &name, QFile &file) const override;
    std::unique_ptr<QIODevice> open(const QString &name) const override;
    bool remove(const QString &name) const override;
    bool exists(const QString &name) const override;

    static QString folder();
    QString location() const;

private:
    static QString path(const QString &name);
    BackupRecord record(const QString &name) const;
};
