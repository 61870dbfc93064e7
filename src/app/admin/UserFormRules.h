#pragma once

#include "app/rules/FieldError.h"
#include "host/sql/CheckedMap.h"

#include <QVariantMap>

// The rules of the account form, first failing rule per field: required name, username and
// role; a password of 6 to 16 characters (required when creating, else optional) confirmed
// by its repetition; an e-mail and a mobile number of the usual shapes when given; and a
// representative's commission above 0 (at most 100 for a percentage).
class UserFormRules
{
public:
    static constexpr int PasswordMin = 6;
    static constexpr int PasswordMax = 16;

    static FieldErrors check(const CheckedMap &form, bool creating);
    static bool isEmail(const QString &text);
    static bool isMobile(const QString &text);
    // "percent" or "amount" as given, anything else "none".
    static QString commissionType(const QVariant &value);
};
