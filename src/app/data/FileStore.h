#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// A file picked by the user for upload (an avatar): its own name and its bytes.
struct BrowserFile
{
    QString name;
    QByteArray data;

    // Reads a local file; throws AppError when it cannot be read.
    static BrowserFile fromPath(const QString &path);
};

// Files of the application below one base folder (the local data folder), addressed by
// relative paths with "/" separators. Paths are confined to the folder: absolute paths,
// drive letters, "..", backslashes, NUL and anything that resolves outside it (through a
// link, say, even a dangling one) are refused. A path naming the base folder itself ("", ".",
// "./") is refused by every write, remove and rename. Whole files are written atomically.
class FileStore
{
public:
    explicit FileStore(QString baseDir = {});

    // The base folder; the local data folder when none was given.
    QString baseDir() const;

    // An empty path does nothing.
    void ensureDir(const QString &path) const;
    QString create(const QString &path, const QByteArray &content) const;
    QString createText(const QString &path, const QString &text) const;
    QByteArray read(const QString &path) const;
    QString readText(const QString &path) const;
    QString update(const QString &path, const QByteArray &content) const { return create(path, content); }
    QString updateText(const QString &path, const QString &text) const { return createText(path, text); }
    bool remove(const QString &path, bool recursive = false) const; // the "delete" operation
    bool exists(const QString &path) const;
    QString rename(const QString &oldPath, const QString &newPath) const;
    QString fullPath(const QString &path) const;
    // The full path of a stored file that is there, else empty: an empty name, a name the
    // folder refuses, a file since removed (a picture whose placeholder is shown instead).
    QString existingFile(const QString &path) const;
    // A URL that widgets can load (file: scheme); empty for an empty path.
    QUrl url(const QString &path) const;
    // Stores an upload as "uploads/<folder>/<ms>_<name>" (or "<ms>_<name>" without a folder)
    // and returns the relative path. The upload's name is reduced to a plain base name.
    QString saveBrowserFile(const BrowserFile &file, const QString &folder = {}, const QString &name = {}) const;

    // Why a relative path is refused, or an empty text when it is acceptable.
    static QString refusal(const QString &path);

private:
    QString resolve(const QString &path) const;
    // `resolve`, refusing the base folder itself.
    QString resolveForChange(const QString &path) const;
    void ensureParent(const QString &path) const;

    QString m_baseDir;
};

// The shared store over the local data folder.
FileStore &fileStore();

// Folder names under the local data folder.
namespace datafolders {
inline constexpr const char *Uploads = "uploads";
inline constexpr const char *UserAvatars = "user/avatar";
inline constexpr const char *Exports = "exports";
inline constexpr const char *SqliteBackups = "sqliteBackups";
inline constexpr const char *MysqlBackups = "mysqlBackups";
inline constexpr const char *Whatsapp = "whatsapp";
inline constexpr const char *CookieJar = ".cookies";
inline constexpr const char *DbConfig = "db.config.json";
} // namespace datafolders
