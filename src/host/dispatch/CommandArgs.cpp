/*
 * Turns the JSON arguments of a command into checked values, or into one error text for the
 * caller. The decoder walks the rules in order and stores accepted values under their keys; the
 * first misfit throws CommandError and ends the walk. Page sizes are brought to one object shape
 * on the way in, so the typed getters afterwards only read what was stored.
 */
#include "host/dispatch/CommandArgs.h"

#include "host/dispatch/CommandError.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString PageSetupName = QStringLiteral("struct PageSetup");

QString unexpected(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean `%1`").arg(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QJsonValue::Double: {
        // The CBOR form tells whole numbers from fractions, which the JSON type does not: 5
        // becomes integer `5`, while 2.5 becomes floating point `2.5`.
        const QCborValue number = QCborValue::fromJsonValue(value);
        if (number.isInteger())
            return QStringLiteral("integer `%1`").arg(number.toInteger());
        return QStringLiteral("floating point `%1`").arg(value.toDouble());
    }
    case QJsonValue::String:
        // The document's top level is an array or object, so the string is wrapped as ["abc"] and
        // the two brackets are cut off again; the quotes and escapes stay as JSON writes them.
        return QStringLiteral("string %1")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    case QJsonValue::Array:
        return QStringLiteral("sequence");
    case QJsonValue::Object:
        return QStringLiteral("map");
    }
    return QStringLiteral("value");
}

// A page size from {widthMm, heightMm} (width examined first) or [width, height].
QJsonObject decodePageSetup(const QJsonValue &value)
{
    double width = 0;
    double height = 0;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const QString &field : {QStringLiteral("widthMm"), QStringLiteral("heightMm")}) {
            // Absence is tested first: value() gives Undefined for a missing field, and the type
            // error would then speak of null.
            if (!object.contains(field))
                throw std::invalid_argument(QStringLiteral("missing field `%1`").arg(field).toStdString());
            const QJsonValue number = object.value(field);
            if (!number.isDouble())
                throw std::invalid_argument(CommandArgs::mismatch(number, QStringLiteral("f64")).toStdString());
            (field == QLatin1String("widthMm") ? width : height) = number.toDouble();
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // Three elements, for example, give: invalid length 3, expected struct PageSetup with 2
        // elements.
        if (array.size() != 2)
            throw std::invalid_argument(
                QStringLiteral("invalid length %1, expected %2 with 2 elements").arg(array.size()).arg(PageSetupName).toStdString());
        for (const QJsonValue &number : array) {
            if (!number.isDouble())
                throw std::invalid_argument(CommandArgs::mismatch(number, QStringLiteral("f64")).toStdString());
        }
        width = array.at(0).toDouble();
        height = array.at(1).toDouble();
    } else {
        throw std::invalid_argument(CommandArgs::mismatch(value, PageSetupName).toStdString());
    }
    // Both input forms leave here as the same object, the only shape pageSetup() reads. Zero or
    // negative sizes pass; PageSetup::isValid is the test for those.
    return QJsonObject{{QStringLiteral("widthMm"), width}, {QStringLiteral("heightMm"), height}};
}

} // namespace

QString CommandArgs::mismatch(const QJsonValue &value, const QString &expected)
{
    return QStringLiteral("invalid type: %1, expected %2").arg(unexpected(value), expected);
}

CommandArgs CommandArgs::decode(const QString &command, const QList<ArgumentRule> &rules, const QJsonObject &input)
{
    CommandArgs args;
    for (const ArgumentRule &rule : rules) {
        // Throws on every call, so the code after a reject runs only for values that fit. The
        // arg() overload with several strings fills all markers in one pass, so a %1 inside quoted
        // caller text stays as it is. Without html, print_invoice gives: invalid args `html` for
        // command `print_invoice`: command print_invoice missing required key html.
        const auto reject = [&](const QString &why) {
            throw CommandError(QStringLiteral("invalid args `%1` for command `%2`: %3").arg(rule.key, command, why));
        };
        const bool present = input.contains(rule.key);
        const QJsonValue value = input.value(rule.key);
        switch (rule.type) {
        case ArgType::Text:
            if (!present)
                reject(QStringLiteral("command %1 missing required key %2").arg(command, rule.key));
            if (!value.isString())
                reject(mismatch(value, QStringLiteral("a string")));
            args.m_values.insert(rule.key, value);
            break;
        case ArgType::OptionalText:
            if (present && !value.isNull() && !value.isString())
                reject(mismatch(value, QStringLiteral("a string")));
            // A missing key is stored as null, so values() holds an entry for it too.
            args.m_values.insert(rule.key, present ? value : QJsonValue(QJsonValue::Null));
            break;
        case ArgType::OptionalPageSetup:
            if (!present || value.isNull()) {
                args.m_values.insert(rule.key, QJsonValue::Null);
                break;
            }
            // decodePageSetup knows neither the key nor the command; its plain error is caught
            // here to get that prefix.
            try {
                args.m_values.insert(rule.key, decodePageSetup(value));
            } catch (const std::invalid_argument &error) {
                reject(QString::fromStdString(error.what()));
            }
            break;
        }
    }
    return args;
}

QString CommandArgs::text(const QString &key) const
{
    return m_values.value(key).toString();
}

std::optional<QString> CommandArgs::optionalText(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    // An empty string still counts as a given value; null and a key that was not decoded do not.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<PageSetup> CommandArgs::pageSetup(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    return PageSetup{object.value(QStringLiteral("widthMm")).toDouble(), object.value(QStringLiteral("heightMm")).toDouble()};
}
