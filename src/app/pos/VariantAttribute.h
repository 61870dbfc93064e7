#pragma once

#include <QString>

// One attribute value a variant of a variation product has ("Colour: Red").
struct VariantAttribute
{
    qint64 attributeId = 0;
    qint64 attributeValueId = 0;
    QString attributeName;
    QString valueName;
};
