/*
 * Tries the values in the order given, so callers put the preferred column first.
 */
#include "app/pos/RowText.h"

QString RowText::first(std::initializer_list<QVariant> values)
{
    for (const QVariant &value : values)
        if (!value.isNull() && !value.toString().isEmpty())
            return value.toString();
    return {};
}
