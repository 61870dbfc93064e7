/*
 * Turns a title into a usable file name, hands the workbook's bytes to the export store, and words
 * the resulting message.
 */
#include "app/xlsx/XlsxFile.h"

#include "app/exports/ExportFiles.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"

#include <QRegularExpression>

QString XlsxFile::cleanName(const QString &name)
{
    static const QRegularExpression reserved(QStringLiteral("[\\\\/:*?\"<>|]+"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString clean = name;
    clean.replace(reserved, QStringLiteral(" "));
    clean.replace(space, QStringLiteral(" "));
    clean = clean.trimmed();
    return clean.isEmpty() ? QStringLiteral("export") : clean;
}

std::optional<QString> XlsxFile::saveXlsx(const QByteArray &bytes, const QString &name)
{
    return ExportFiles::saveExportFile(bytes, cleanName(name) + QStringLiteral(".xlsx"), mimeType());
}

QString XlsxFile::exportedMessage(const std::optional<QString> &location)
{
    // Other platforms get the general message even with a location.
    if (isAndroid() && location && !location->isEmpty())
        return t(QStringLiteral("File saved to {location}"), {{"location", *location}});
    return t(QStringLiteral("File exported successfully"));
}
