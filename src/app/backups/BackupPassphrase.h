#pragma once

#include <QString>
#include <QStringList>

// The passphrase backups are encrypted with. The build carries a default
// (QUVENDA_BACKUP_PASSPHRASE, the same in every installation of a build), so that files
// written by any installation open everywhere; the owner may set one of their own, kept
// outside the database in an owner-only file of the configuration folder, so a restore never
// replaces it and a copy of the database does not carry it.
class BackupPassphrase
{
public:
    static constexpr int MinimumLength = 8;

    static QString builtIn();
    // The owner's passphrase when one is set, else the built-in one.
    static QString current();
    static bool usesBuiltIn();
    // What opening a file tries, in order: the owner's passphrase, then the built-in one.
    static QStringList candidates();

    // Stores the owner's passphrase (at least MinimumLength characters); an empty text
    // returns to the built-in one. Throws AppError when the file cannot be written.
    static void setOwn(const QString &passphrase);

    static QString filePath();
};
