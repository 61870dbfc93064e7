/*
 * Delivers bytes by one of two routes chosen by onMobileHost(): a host command that carries them
 * as Base64 text, or a file in the local data folder that is then revealed. Both routes use the
 * name that plainFileName() leaves. A failed host command becomes an AppError, while a failed
 * reveal comes back as text.
 */
#include "app/exports/ExportFiles.h"

#include "app/core/AppError.h"
#include "app/data/FileStore.h"
#include "app/rules/Formatting.h"
#include "host/HostBridge.h"
#include "host/dispatch/CommandError.h"
#include "host/services/OpenerService.h"

#include <QDebug>
#include <QJsonObject>

namespace {

bool onMobileHost() { return HostBridge::isNativeHost() && isAndroid(); }

// Calls a host command and waits for its answer; its failure text reaches the caller unchanged.
QJsonValue invokeAndWait(const QString &command, const QJsonObject &args)
{
    HostBridge *bridge = HostBridge::current();
    if (!bridge)
        throw AppError(QStringLiteral("The native host is not available"), QStringLiteral("NO_HOST"));
    QFuture<QJsonValue> reply = bridge->invoke(command, args);
    try {
        // Blocks the calling thread until the host answers. A failed command surfaces as an
        // exception while waiting or reading the result, so both stand inside the try.
        reply.waitForFinished();
        return reply.result();
    } catch (const CommandError &error) {
        throw AppError(error.text(), QStringLiteral("HOST_COMMAND"));
    }
}

} // namespace

QString ExportFiles::plainFileName(const QString &name)
{
    QString plain = name;
    // With one kind of separator left, the last section is the name: "a\b/c.xlsx" gives "c.xlsx",
    // and "a/" gives an empty text, which is refused below.
    plain.replace(QLatin1Char('\\'), QLatin1Char('/'));
    plain = plain.section(QLatin1Char('/'), -1).trimmed();
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
        throw AppError(QStringLiteral("The file name is not valid"), QStringLiteral("BAD_FILE_NAME"));
    return plain;
}

std::optional<QString> ExportFiles::saveExportFile(const QByteArray &bytes, const QString &name, const QString &mime)
{
    const QString fileName = plainFileName(name);
    if (onMobileHost()) {
        const QJsonValue saved = invokeAndWait(QStringLiteral("save_file"),
                                               {{"filename", fileName},
                                                {"data", QString::fromLatin1(bytes.toBase64())},
                                                {"mime", mime.isEmpty() ? defaultMime() : mime}});
        // An answer that is not text gives no value; it is not treated as a failure.
        return saved.isString() ? std::optional<QString>(saved.toString()) : std::nullopt;
    }
    const QString relative = QLatin1String(datafolders::Exports) + QLatin1Char('/') + fileName;
    fileStore().create(relative, bytes);
    // The file is already written here, so a failed reveal must not fail the save; the caller
    // still gets the path.
    const QString failure = revealInFolder({fileStore().fullPath(relative)});
    if (!failure.isEmpty())
        qInfo().noquote() << "reveal in explorer failed" << failure;
    return relative;
}

std::optional<QString> ExportFiles::saveBackupFile(const QByteArray &bytes, const QString &name)
{
    return saveExportFile(bytes, name, defaultMime());
}

QString ExportFiles::shareFile(const QByteArray &bytes, const QString &name, const QString &title)
{
    if (onMobileHost()) {
        const QString fileName = plainFileName(name);
        // A failed command throws, so "shared" is returned only after the host has answered
        // without an error.
        invokeAndWait(QStringLiteral("share_file"), {{"filename", fileName},
                                                     {"data", QString::fromLatin1(bytes.toBase64())},
                                                     {"mime", defaultMime()},
                                                     {"title", title.isEmpty() ? fileName : title}});
        return QStringLiteral("shared");
    }
    // The name goes on unchanged, since saveExportFile() reduces it itself.
    saveBackupFile(bytes, name);
    return QStringLiteral("saved");
}

QString ExportFiles::revealInFolder(const QStringList &absolutePaths)
{
    HostBridge *bridge = HostBridge::current();
    // A missing bridge and a missing service both end in the same text for the caller.
    OpenerService *opener = bridge ? bridge->service<OpenerService>() : nullptr;
    if (!opener)
        return QStringLiteral("No file manager outside the host");
    return opener->revealItemInDir(absolutePaths);
}

bool ExportFiles::canShareFiles() { return onMobileHost(); }
