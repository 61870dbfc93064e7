#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Saving a written workbook under a clean name, and the message shown afterwards.
class XlsxFile
{
public:
    static QString mimeType() { return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"); }

    // Each run of \ / : * ? " < > | becomes a space, white space collapses, trimmed;
    // "export" when nothing is left.
    static QString cleanName(const QString &name);
    // Stores "<clean name>.xlsx" through the export files; the saved location.
    static std::optional<QString> saveXlsx(const QByteArray &bytes, const QString &name);
    // "File saved to {location}" on a mobile host that returned a location, else
    // "File exported successfully" (translated).
    static QString exportedMessage(const std::optional<QString> &location);
};
