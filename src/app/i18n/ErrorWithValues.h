#pragma once

#include "app/core/AppError.h"

#include <QJsonObject>
#include <QVariantMap>

// An AppError whose message has values in it (a file's path, a migration's name). The message,
// read in English and filled, is what the log shows; the details carry the message-table key and the
// values ({"key": ..., "values": {...}}, beside any `extra` details), so that a screen shows it
// in the user's language (FailureText). Mark the key with tr_key() so that it has its Arabic.
// A value made by messageValue() is itself a message (a field's name, an inner failure) and is
// shown in the user's language too; any other value is shown as it is.
AppError errorWithValues(const QString &key, const QVariantMap &values, const QString &code, QJsonObject extra = {});

// A value of a message that is a message-table entry of its own, with its own values.
QVariantMap messageValue(const QString &key, const QVariantMap &values = {});

// The message of `error` as a value of another message, read in the user's language with the
// rest: its key, with its values when it has them.
QVariant messageValueOf(const AppError &error);

// The message of `key` in `locale` ("ar" or "en") with `values` filled in, inner messages read
// in the same language.
QString messageIn(const QString &locale, const QString &key, const QVariantMap &values);
