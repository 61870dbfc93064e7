/*
 * Works out which attribute values a cashier can still pick and which variant the picks lead to.
 * The constructor builds the groups from the variants, toggle() changes the picks, and enabled()
 * and match() test them against each variant's id map. Everything is computed from the stored
 * variants on each call, so no cached state needs refreshing after a toggle.
 */
#include "app/pos/VariantChoice.h"

// Variants Red/S and Red/M give Colour one value and Size two, so Red is chosen from the start and
// only Size is left to pick.
VariantChoice::VariantChoice(QList<SaleProduct> variants) : m_variants(std::move(variants))
{
    for (const SaleProduct &variant : m_variants) {
        for (const VariantAttribute &a : variant.attributes) {
            const qint64 attributeId = a.attributeId;
            const qint64 valueId = a.attributeValueId;
            auto attribute = std::find_if(m_attributes.begin(), m_attributes.end(),
                                          [attributeId](const Attribute &x) { return x.id == attributeId; });
            if (attribute == m_attributes.end()) {
                m_attributes.append({attributeId, a.attributeName, {}});
                // Appending can move the list's storage, so the iterator is taken again.
                attribute = m_attributes.end() - 1;
            }
            if (std::none_of(attribute->values.begin(), attribute->values.end(), [valueId](const Value &v) { return v.id == valueId; }))
                attribute->values.append({valueId, a.valueName});
        }
    }
    // An attribute with one value is chosen at once.
    for (const Attribute &attribute : m_attributes)
        if (attribute.values.size() == 1)
            m_chosen.insert(attribute.id, attribute.values.first().id);
}

QMap<qint64, qint64> VariantChoice::valuesOf(const SaleProduct &variant)
{
    // An attribute the variant lacks is absent here and reads as 0, which no chosen nonzero id
    // equals.
    QMap<qint64, qint64> values;
    for (const VariantAttribute &a : variant.attributes)
        values.insert(a.attributeId, a.attributeValueId);
    return values;
}

void VariantChoice::toggle(qint64 attributeId, qint64 valueId)
{
    if (m_chosen.value(attributeId) == valueId)
        m_chosen.remove(attributeId);
    else
        m_chosen.insert(attributeId, valueId);
}

bool VariantChoice::enabled(qint64 attributeId, qint64 valueId) const
{
    for (const SaleProduct &variant : m_variants) {
        const QMap<qint64, qint64> values = valuesOf(variant);
        if (values.value(attributeId) != valueId)
            continue;
        bool fits = true;
        // The attribute's own pick is ignored so that the cashier can switch within a group. With
        // Red/S and Blue/M and only Red chosen, Blue stays enabled, but M does not, because its
        // variant is not Red.
        for (auto it = m_chosen.begin(); it != m_chosen.end() && fits; ++it)
            fits = it.key() == attributeId || values.value(it.key()) == it.value();
        if (fits)
            return true;
    }
    return false;
}

bool VariantChoice::complete() const
{
    // With no attributes this is true at once, and match() then returns the first variant, if
    // there is one.
    return std::all_of(m_attributes.begin(), m_attributes.end(), [this](const Attribute &a) { return m_chosen.contains(a.id); });
}

std::optional<SaleProduct> VariantChoice::match() const
{
    if (!complete())
        return std::nullopt;
    // If several variants share the same values, the first in list order wins.
    for (const SaleProduct &variant : m_variants) {
        const QMap<qint64, qint64> values = valuesOf(variant);
        bool all = true;
        for (auto it = m_chosen.begin(); it != m_chosen.end() && all; ++it)
            all = values.value(it.key()) == it.value();
        if (all)
            return variant;
    }
    return std::nullopt;
}
