#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Hands exported files (spreadsheets, copies of backups) to the user as the platform allows.
// On the desktop the file goes to "exports/<name>" in the local data folder (a file of that
// name is replaced) and the folder is shown in the file manager; a mobile host stores it
// through its `save_file` command. The name is reduced to a plain file name first.
class ExportFiles
{
public:
    static QString defaultMime() { return QStringLiteral("application/octet-stream"); }

    // Desktop: the relative path ("exports/<name>"); mobile: what `save_file` returned.
    // A failed write fails with the file store's error; a failed reveal is only logged.
    static std::optional<QString> saveExportFile(const QByteArray &bytes, const QString &name,
                                                 const QString &mime = defaultMime());
    static std::optional<QString> saveBackupFile(const QByteArray &bytes, const QString &name);
    // "shared" when the platform's share sheet took it, else "saved" (through saveBackupFile).
    static QString shareFile(const QByteArray &bytes, const QString &name, const QString &title = {});
    // Shows the items in the file manager; an empty text, else why it could not.
    static QString revealInFolder(const QStringList &absolutePaths);
    // Whether the platform can share a file (only a mobile host here).
    static bool canShareFiles();

    // The last path segment of `name` with either separator, never "." or "..".
    static QString plainFileName(const QString &name);
};
