/*
 * Builds a variation product's variants as plain maps, either by combining the chosen attribute
 * values or by converting a stored child. Both paths take their key from keyOf over the value ids,
 * and generate uses that key to find a combination among the rows it is given and carry it over
 * with its edits. The functions hold no state: everything they need comes in through the
 * arguments.
 */
#include "app/catalog/VariantGenerator.h"

#include "app/catalog/FormValue.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

// The list is taken by value, so sorting leaves the caller's order alone. Sorting makes the key
// independent of the order of the attributes: the ids 12, 7 and 7, 12 both give "7-12". An empty
// list gives an empty key.
QString VariantGenerator::keyOf(QList<qint64> valueIds)
{
    std::sort(valueIds.begin(), valueIds.end());
    QStringList parts;
    for (const qint64 id : valueIds)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char('-'));
}

// The result is built from the present choices alone, so a row of `current` whose combination no
// longer occurs is dropped. If two rows of `current` share a key, the later one wins, because
// inserting into the hash replaces the earlier.
QList<QVariantMap> VariantGenerator::generate(const QList<VariantAttributeChoice> &choices,
                                              const QList<QVariantMap> &current, const QVariantMap &prices)
{
    // Pointers into `choices`, valid because the caller's list outlives the call.
    QList<const VariantAttributeChoice *> used;
    for (const VariantAttributeChoice &choice : choices) {
        if (!choice.values.isEmpty())
            used.append(&choice);
    }
    // Without this return the loop below would still run once and add a variant with no values.
    if (used.isEmpty())
        return {};

    QHash<QString, QVariantMap> byKey;
    for (const QVariantMap &variant : current)
        byKey.insert(variant.value(QStringLiteral("key")).toString(), variant);

    // Odometer over the value indexes: the last attribute turns fastest.
    QList<int> index(used.size(), 0);
    QList<QVariantMap> variants;
    // Each pass emits one combination. Two attributes with 2 and 3 values give the indexes 0,0
    // then 0,1 then 0,2 then 1,0 and so on, 6 variants in all.
    while (true) {
        QList<qint64> valueIds;
        QStringList labels;
        QVariantList combos;
        for (int i = 0; i < used.size(); ++i) {
            const auto &value = used.at(i)->values.at(index.at(i));
            valueIds.append(value.first);
            labels.append(value.second);
            combos.append(QVariantMap{{QStringLiteral("attribute_id"), used.at(i)->attributeId},
                                      {QStringLiteral("attribute_value_id"), value.first}});
        }
        const QString key = keyOf(valueIds);
        // The whole map is reused, including its label and combos, so these keep their earlier
        // wording and order even if the attributes are now listed differently.
        if (byKey.contains(key)) {
            variants.append(byKey.value(key));
        } else {
            variants.append({{QStringLiteral("key"), key},
                             {QStringLiteral("id"), QVariant()},
                             {QStringLiteral("label"), labels.join(QStringLiteral(" / "))},
                             {QStringLiteral("sku"), QString()},
                             {QStringLiteral("barcode"), QString()},
                             {QStringLiteral("image"), QVariant()},
                             {QStringLiteral("cost_price"), FormValue::number(prices.value(QStringLiteral("cost_price")))},
                             {QStringLiteral("sale_price"), FormValue::number(prices.value(QStringLiteral("sale_price")))},
                             {QStringLiteral("wholesale_price"), FormValue::number(prices.value(QStringLiteral("wholesale_price")))},
                             {QStringLiteral("opening_stock"), 0},
                             {QStringLiteral("is_active"), 1},
                             {QStringLiteral("combos"), combos}});
        }
        int position = int(used.size()) - 1;
        // Advances the last index and carries to the left on overflow. With sizes 2 and 3, the
        // index 0,2 becomes 0,3, is reset to 0,0 and the carry makes it 1,0. Testing the position
        // first keeps the index from being read at -1.
        while (position >= 0 && ++index[position] == used.at(position)->values.size()) {
            index[position] = 0;
            --position;
        }
        // The carry has run past the first attribute, so every combination has been emitted.
        if (position < 0)
            break;
    }
    return variants;
}

// Prices are copied as stored, while generate passes those of a new row through FormValue::number.
// The map also carries stock_quantity, which a newly generated row lacks. A child without
// attribute rows gets an empty key and its own name as label.
QVariantMap VariantGenerator::fromStored(const QVariantMap &child)
{
    QList<qint64> valueIds;
    QStringList labels;
    QVariantList combos;
    for (const QVariant &entry : child.value(QStringLiteral("attributes")).toList()) {
        const QVariantMap pair = entry.toMap();
        valueIds.append(pair.value(QStringLiteral("attribute_value_id")).toLongLong());
        labels.append(pair.value(QStringLiteral("value_name")).toString());
        combos.append(QVariantMap{{QStringLiteral("attribute_id"), pair.value(QStringLiteral("attribute_id"))},
                                  {QStringLiteral("attribute_value_id"), pair.value(QStringLiteral("attribute_value_id"))}});
    }
    return {{QStringLiteral("key"), keyOf(valueIds)},
            {QStringLiteral("id"), child.value(QStringLiteral("id"))},
            {QStringLiteral("label"), labels.isEmpty() ? child.value(QStringLiteral("name")).toString() : labels.join(QStringLiteral(" / "))},
            {QStringLiteral("sku"), child.value(QStringLiteral("sku")).toString()},
            {QStringLiteral("barcode"), child.value(QStringLiteral("barcode")).toString()},
            {QStringLiteral("image"), child.value(QStringLiteral("image"))},
            {QStringLiteral("cost_price"), child.value(QStringLiteral("cost_price"))},
            {QStringLiteral("sale_price"), child.value(QStringLiteral("sale_price"))},
            {QStringLiteral("wholesale_price"), child.value(QStringLiteral("wholesale_price"))},
            {QStringLiteral("opening_stock"), 0},
            {QStringLiteral("is_active"), child.value(QStringLiteral("is_active")).toInt()},
            {QStringLiteral("stock_quantity"), child.value(QStringLiteral("stock_quantity"))},
            {QStringLiteral("combos"), combos}};
}
