/*
 * Keeps a map of texts in a JSON file. The constructor reads the file and hands the entries to the
 * base class, and persist writes the whole map back. The shared instance is tied to the current
 * default path and is replaced when that path changes.
 */
#include "app/shell/LocalStorage.h"

#include "host/config/AppPaths.h"
#include "host/config/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <memory>
#include <mutex>

LocalStorage::LocalStorage(QString filePath) : m_filePath(std::move(filePath))
{
    QFile file(m_filePath);
    // A file that cannot be opened, as on a first run, means an empty storage without a warning.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning("local storage: %s is unreadable, starting empty", qPrintable(m_filePath));
        return;
    }
    QMap<QString, QString> items;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Values are strings; anything else written by hand is kept as its text.
        const QJsonValue value = it.value();
        // A JSON null matches no branch, so its key is dropped. Numbers get 17 significant digits,
        // enough to read the same double back: 5 becomes "5" and 0.1 becomes
        // "0.10000000000000001".
        if (value.isString())
            items.insert(it.key(), value.toString());
        else if (value.isBool())
            items.insert(it.key(), value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (value.isDouble())
            items.insert(it.key(), QString::number(value.toDouble(), 'g', 17));
        else if (value.isObject())
            items.insert(it.key(), QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
        else if (value.isArray())
            items.insert(it.key(), QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
    }
    replaceAll(std::move(items));
}

QString LocalStorage::defaultFilePath()
{
    return QDir(AppPaths::localDataDir()).filePath(QStringLiteral("localStorage.json"));
}

LocalStorage &LocalStorage::shared()
{
    static std::mutex mutex;
    static std::unique_ptr<LocalStorage> storage;
    std::lock_guard lock(mutex);
    const QString path = defaultFilePath();
    // Replacing the storage destroys the previous one, so a reference from an earlier call must
    // not be used after the path has changed.
    if (!storage || storage->filePath() != path)
        storage = std::make_unique<LocalStorage>(path);
    return *storage;
}

void LocalStorage::persist(const QMap<QString, QString> &items)
{
    QJsonObject object;
    for (auto it = items.begin(); it != items.end(); ++it)
        object.insert(it.key(), it.value());
    // The folder has to exist first, because QSaveFile creates its temporary file beside the
    // target.
    OwnerOnly::makeFolder(QFileInfo(m_filePath).absolutePath());
    // If a step below fails, commit is skipped or fails itself, and the old file stays in place.
    QSaveFile file(m_filePath);
    // The file holds the sign-in token: owner-only from the first byte written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || file.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) < 0
        || !file.commit())
        qWarning("local storage: cannot write %s: %s", qPrintable(m_filePath), qPrintable(file.errorString()));
}
