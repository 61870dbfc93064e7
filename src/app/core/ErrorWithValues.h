#pragma once

#include "app/core/AppError.h"

#include <QJsonObject>
#include <QVariantMap>

// An AppError whose message has values in it (a file's path, a migration's name). The message,
// filled in English, is what the log shows; the details carry the message-table key and the
// values ({"key": ..., "values": {...}}, beside any `extra` details), so that a screen shows it
// in the user's language (FailureText). Mark the key with tr_key() so that it has its Arabic.
inline AppError errorWithValues(const char *key, const QVariantMap &values, const QString &code, QJsonObject extra = {})
{
    QString message = QString::fromUtf8(key);
    for (auto it = values.begin(); it != values.end(); ++it)
        message.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value().toString());
    extra.insert(QStringLiteral("key"), QString::fromUtf8(key));
    extra.insert(QStringLiteral("values"), QJsonObject::fromVariantMap(values));
    return AppError(message, code, extra);
}
