#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QVariant>

// An add-on chosen for a cart line; `price` is the charge per unit.
struct CartModifier
{
    QVariant id;
    QString name;
    double price = 0;

    // Sum of the per-unit charges.
    static double total(const QList<CartModifier> &modifiers);
    // The stored form: a JSON list of {id, name, price}.
    static QJsonArray toJson(const QList<CartModifier> &modifiers);
    // Reads a stored or held list; entries that are not objects are skipped, a missing price is 0.
    static QList<CartModifier> fromJson(const QJsonArray &list);
    // The stored text; unreadable text or a value that is not a list gives none.
    static QList<CartModifier> fromText(const QString &text);
};
