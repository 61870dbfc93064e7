/*
 * Sums modifier charges and converts modifier lists to and from JSON. Stored text is parsed by
 * fromText, which hands an array on to fromJson, so both ways of reading follow the same rules for
 * bad entries.
 */
#include "app/pos/CartModifier.h"

#include "app/core/Numbers.h"

#include <QJsonDocument>
#include <QJsonObject>

double CartModifier::total(const QList<CartModifier> &modifiers)
{
    double sum = 0;
    for (const CartModifier &modifier : modifiers)
        sum += modifier.price;
    return sum;
}

QJsonArray CartModifier::toJson(const QList<CartModifier> &modifiers)
{
    QJsonArray list;
    for (const CartModifier &modifier : modifiers)
        list.append(QJsonObject{{"id", QJsonValue::fromVariant(modifier.id)}, {"name", modifier.name}, {"price", modifier.price}});
    return list;
}

QList<CartModifier> CartModifier::fromJson(const QJsonArray &list)
{
    QList<CartModifier> modifiers;
    for (const QJsonValue &value : list) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        // The values fill the struct by position, so their order must follow the field order: id,
        // name, price.
        modifiers.append({object.value("id").toVariant(), object.value("name").toString(),
                          num::fromValue(object.value("price").toVariant(), 0.0)});
    }
    return modifiers;
}

QList<CartModifier> CartModifier::fromText(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that fails to parse gives a null document, for which isArray is false, so it ends as an
    // empty list just as a JSON object does.
    return document.isArray() ? fromJson(document.array()) : QList<CartModifier>{};
}
