#pragma once

#include <QJsonValue>
#include <QString>

// The one answer to a command call: a JSON value (null for none) or an error text.
struct CommandReply
{
    bool ok = false;
    QJsonValue value;
    QString error;

    static CommandReply success(const QJsonValue &value = QJsonValue::Null) { return {true, value, {}}; }
    static CommandReply failure(const QString &text) { return {false, QJsonValue::Null, text}; }
};
