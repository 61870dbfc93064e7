/*
 * Keeps a message as a key with values, so that it can be read again in another language.
 * errorWithValues() puts both into the error's details, messageValueOf() takes them out as an
 * inner message, and messageIn() reads inner messages before it fills the outer one.
 */
#include "app/i18n/ErrorWithValues.h"

#include "app/i18n/Translator.h"

namespace {

const QString KeyField = QStringLiteral("key");
const QString ValuesField = QStringLiteral("values");

// `values` with every inner message (messageValue) read in `locale`.
QVariantMap readValues(const QString &locale, const QVariantMap &values)
{
    QVariantMap read = values;
    for (auto it = read.begin(); it != read.end(); ++it) {
        const QVariantMap inner = it.value().toMap();
        // Calls back into messageIn(), so messages may be nested to any depth. A plain value gives
        // an empty map above and stays as it is.
        if (inner.contains(KeyField))
            it.value() = messageIn(locale, inner.value(KeyField).toString(), inner.value(ValuesField).toMap());
    }
    return read;
}

} // namespace

QString messageIn(const QString &locale, const QString &key, const QVariantMap &values)
{
    return Translator::instance().translateIn(locale, key, readValues(locale, values));
}

AppError errorWithValues(const QString &key, const QVariantMap &values, const QString &code, QJsonObject extra)
{
    // Replaces an entry of the same name in `extra`.
    extra.insert(KeyField, key);
    extra.insert(ValuesField, QJsonObject::fromVariantMap(values));
    return AppError(messageIn(QStringLiteral("en"), key, values), code, extra);
}

QVariantMap messageValue(const QString &key, const QVariantMap &values)
{
    return {{KeyField, key}, {ValuesField, values}};
}

QVariant messageValueOf(const AppError &error)
{
    const QJsonObject details = error.details().toObject();
    const QString key = details.value(KeyField).toString();
    if (!key.isEmpty())
        return messageValue(key, details.value(ValuesField).toObject().toVariantMap());
    // Without a key the error's own text serves as the key; the lookup returns it unchanged when
    // no table has it.
    return messageValue(error.message());
}
