#pragma once

#include "host/dispatch/ArgumentRule.h"
#include "host/dispatch/PageSetup.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The decoded arguments of one command call. Decoding looks every argument up by name, in
// the order given, and stops at the first that does not fit with the argument error text;
// keys that the command does not take are ignored.
class CommandArgs
{
public:
    // Throws CommandError with "invalid args `{key}` for command `{command}`: ...".
    static CommandArgs decode(const QString &command, const QList<ArgumentRule> &rules, const QJsonObject &input);

    QString text(const QString &key) const;
    // Empty when the argument was missing or null.
    std::optional<QString> optionalText(const QString &key) const;
    std::optional<PageSetup> pageSetup(const QString &key) const;
    // The decoded values by name (missing optional arguments as null).
    const QJsonObject &values() const { return m_values; }

    // The decoder's description of a value of the wrong type: "invalid type: integer `5`,
    // expected a string".
    static QString mismatch(const QJsonValue &value, const QString &expected);

private:
    QJsonObject m_values;
};
