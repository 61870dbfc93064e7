#pragma once

#include <QString>

// The validation rules of the account pages. Each returns the message to show under the
// field (already translated, with the field's label), or an empty text when the value passes.
// `label` is the field's translated title.
class FieldRules
{
public:
    static constexpr int PasswordMin = 6;
    static constexpr int PasswordMax = 16;

    static QString required(const QString &label, const QString &value);
    // Only checked when given.
    static QString email(const QString &label, const QString &value);
    // An optional "+" and 7 to 15 digits; only checked when given.
    static QString mobile(const QString &label, const QString &value);
    // 6 to 16 characters.
    static QString passwordLength(const QString &label, const QString &value);
    // `label` is the password field's title.
    static QString confirmed(const QString &label, const QString &confirmation, const QString &password);
    static QString unique(const QString &label);

    // The first failing rule of a required password: required, then the length.
    static QString password(const QString &label, const QString &value);
    // The translated title of a field name ("password_confirmation" -> t("Password Confirmation")).
    static QString label(const QString &fieldName);
};
