/*
 * Checks single form values with functions that keep no state between calls and return a
 * translated message, or an empty string on success. Apart from password(), which chains two
 * rules, each stands alone: a mandatory address needs required() as well as email(), since the
 * latter lets an empty value through.
 */
#include "app/rules/FieldRules.h"

#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"

#include <QRegularExpression>

QString FieldRules::label(const QString &fieldName)
{
    return t(titleCase(fieldName));
}

QString FieldRules::required(const QString &label, const QString &value)
{
    return value.trimmed().isEmpty() ? t(QStringLiteral("validate.required"), {{"field", label}}) : QString();
}

QString FieldRules::email(const QString &label, const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    if (value.isEmpty() || pattern.match(value).hasMatch())
        return {};
    return t(QStringLiteral("validate.email"), {{"field", label}});
}

QString FieldRules::mobile(const QString &label, const QString &value)
{
    // Spaces and hyphens between the digits are refused, not skipped.
    static const QRegularExpression pattern(QStringLiteral(R"(^\+?[0-9]{7,15}$)"));
    if (value.isEmpty() || pattern.match(value).hasMatch())
        return {};
    return t(QStringLiteral("validate.mobile"), {{"field", label}});
}

QString FieldRules::passwordLength(const QString &label, const QString &value)
{
    if (value.size() < PasswordMin)
        return t(QStringLiteral("validate.min.numeric"), {{"field", label}, {"min", PasswordMin}});
    if (value.size() > PasswordMax)
        return t(QStringLiteral("validate.max.numeric"), {{"field", label}, {"max", PasswordMax}});
    return {};
}

QString FieldRules::confirmed(const QString &label, const QString &confirmation, const QString &password)
{
    return confirmation == password ? QString() : t(QStringLiteral("validate.confirmed"), {{"field", label}});
}

QString FieldRules::unique(const QString &label)
{
    // Tests nothing itself: the caller has already found the duplicate and only needs the message.
    return t(QStringLiteral("validate.unique"), {{"field", label}});
}

QString FieldRules::password(const QString &label, const QString &value)
{
    // Goes first because six spaces would satisfy the length rule, yet count as missing.
    const QString missing = required(label, value);
    return missing.isEmpty() ? passwordLength(label, value) : missing;
}
