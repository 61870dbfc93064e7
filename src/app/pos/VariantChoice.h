#pragma once

#include "app/pos/SaleProduct.h"

#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <optional>

// The variant picker's groups: the attributes and values its variants use, in the order
// first met, and the cashier's chosen value per attribute. A value is offered only when some
// variant has it together with every value chosen in the other attributes.
class VariantChoice
{
public:
    struct Value
    {
        qint64 id = 0;
        QString name;
    };
    struct Attribute
    {
        qint64 id = 0;
        QString name;
        QList<Value> values;
    };

    explicit VariantChoice(QList<SaleProduct> variants);

    const QList<Attribute> &attributes() const { return m_attributes; }
    qint64 chosen(qint64 attributeId) const { return m_chosen.value(attributeId); }
    // Choosing the chosen value again clears it.
    void toggle(qint64 attributeId, qint64 valueId);
    bool enabled(qint64 attributeId, qint64 valueId) const;
    bool complete() const;
    // The variant whose values all match, once every attribute has one; none otherwise.
    std::optional<SaleProduct> match() const;

    static QMap<qint64, qint64> valuesOf(const SaleProduct &variant);

private:
    QList<SaleProduct> m_variants;
    QList<Attribute> m_attributes;
    QMap<qint64, qint64> m_chosen;
};
