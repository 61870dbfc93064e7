#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <algorithm>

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

    explicit VariantChoice(QList<QVariantMap> variants);

    const QList<Attribute> &attributes() const { return m_attributes; }
    qint64 chosen(qint64 attributeId) const { return m_chosen.value(attributeId); }
    // Choosing the chosen value again clears it.
    void toggle(qint64 attributeId, qint64 valueId);
    bool enabled(qint64 attributeId, qint64 valueId) const;
    bool complete() const;
    // The variant whose values all match, once every attribute has one; null map otherwise.
    QVariantMap match() const;

    static QMap<qint64, qint64> valuesOf(const QVariantMap &variant);

private:
    QList<QVariantMap> m_variants;
    QList<Attribute> m_attributes;
    QMap<qint64, qint64> m_chosen;
};
