#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One choice of a select field: the stored value, the shown label and, for remote options,
// the whole record (a contact, a product) the caller may want on selection.
struct SelectOption
{
    QVariant value;
    QString label;
    QString detail;          // a second, smaller line (a mobile number)
    QVariantMap record;

    bool operator==(const SelectOption &other) const { return value == other.value; }
};

using SelectOptions = QList<SelectOption>;
