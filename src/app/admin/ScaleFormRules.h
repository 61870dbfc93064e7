#pragma once

#include "app/rules/FieldError.h"
#include "host/sql/CheckedMap.h"

#include <QVariantMap>

// The rules of the scale form: required name and value type; a prefix of digits (trimmed);
// code and value lengths that are whole numbers above 0; decimal places a whole number of 0
// or more.
class ScaleFormRules
{
public:
    static FieldErrors check(const CheckedMap &form);
    // The prefix as stored: trimmed.
    static QString prefix(const QVariant &value) { return value.toString().trimmed(); }
};
