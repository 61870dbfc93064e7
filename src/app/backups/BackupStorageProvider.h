#pragma once

#include <QFile>
#include <QIODevice>

#include <memory>

#include "app/backups/BackupRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Where backup files are kept. The base fails every operation it is asked for; a storage
// overrides them all.
class BackupStorageProvider
{
public:
    virtual ~BackupStorageProvider() = default;

    virtual QString id() const;
    virtual QString label() const { return id(); }
    // Newest first; never fails for an unreadable folder or file.
    virtual QList<BackupRecord> list() const;
    // Writes a new file; an existing file of the name is never replaced.
    virtual BackupRecord save(const QString &name, const QByteArray &bytes) const;
    virtual QByteArray read(const QString &name) const;
    // save() of a finished file (a temporary one in the private backups folder): the base
    // reads it and saves its bytes; a local storage moves it into place.
    virtual BackupRecord saveFile(const QString &name, QFile &file) const;
    // The file to read a piece at a time: the base holds read()'s bytes.
    virtual std::unique_ptr<QIODevice> open(const QString &name) const;
    // False when the file did not exist.
    virtual bool remove(const QString &name) const;
    virtual bool exists(const QString &name) const;

    // The active storage ("local"; an unknown id falls back to it), made on first use.
    static const BackupStorageProvider &active();

protected:
    [[noreturn]] static void notImplemented(const char *operation);
};
