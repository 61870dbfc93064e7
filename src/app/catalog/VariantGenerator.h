#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// One selected attribute of the variation form with its chosen values, in the order chosen.
struct VariantAttributeChoice
{
    qint64 attributeId = 0;
    QList<QPair<qint64, QString>> values; // value id, value text
};

// The variants of a variation product as the form holds them: {key, id, label, sku, barcode,
// image, cost_price, sale_price, wholesale_price, opening_stock, is_active, combos}.
class VariantGenerator
{
public:
    // The value ids sorted as numbers and joined with "-".
    static QString keyOf(QList<qint64> valueIds);

    // Every combination of the chosen values, the first attribute varying slowest; attributes
    // without values are left out, and none left gives an empty list. A combination already in
    // `current` (same key) is kept as it is; a new one takes `prices` (cost_price, sale_price,
    // wholesale_price; empty gives 0), no codes, opening stock 0 and active.
    static QList<QVariantMap> generate(const QList<VariantAttributeChoice> &choices, const QList<QVariantMap> &current,
                                       const QVariantMap &prices);

    // A stored child (ProductStore::loadVariants) as a form variant: key and label from its
    // attribute rows, opening stock 0.
    static QVariantMap fromStored(const QVariantMap &child);
};
