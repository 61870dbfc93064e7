#pragma once

#include "app/shell/WebStorage.h"

// The device's local storage: preferences (locale, mode, theme, colorName, ...), the stored
// sign-in and other keys, kept as one JSON object in "localStorage.json" in the local data
// folder. Every change rewrites the file atomically (QSaveFile), so a crash leaves either
// the old or the new content. It outlives page sessions.
class LocalStorage final : public WebStorage
{
public:
    // Reads `filePath` when it exists; an unreadable or malformed file starts empty.
    explicit LocalStorage(QString filePath);

    // The storage of the current local data folder (AppPaths::localDataDir()). When that
    // folder changes (tests point it at a temporary folder), the storage is read anew.
    static LocalStorage &shared();
    static QString defaultFilePath();

    const QString &filePath() const { return m_filePath; }

protected:
    void persist(const QMap<QString, QString> &items) override;

private:
    QString m_filePath;
};
