/*
 * Turns the account form into a list of field errors without touching the database. check() runs
 * through the fields in order and appends to one list, so a single pass reports errors for several
 * fields at once. The shape tests and commissionType() keep no state, and the user store calls
 * commissionType() again when it saves.
 */
#include "app/admin/UserFormRules.h"

#include <QRegularExpression>

namespace {

QString textOf(const CheckedMap &form, const char *name)
{
    return form.value(QLatin1String(name)).toString();
}

// Spaces alone count as missing, so a name of "   " gets the required error.
bool blank(const CheckedMap &form, const char *name)
{
    const QVariant value = form.value(QLatin1String(name));
    return value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty();
}

} // namespace

bool UserFormRules::isEmail(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    return shape.match(text).hasMatch();
}

bool UserFormRules::isMobile(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(R"(^\+?[0-9]{7,15}$)"));
    return shape.match(text).hasMatch();
}

QString UserFormRules::commissionType(const QVariant &value)
{
    const QString type = value.toString();
    return type == QLatin1String("percent") || type == QLatin1String("amount") ? type : QStringLiteral("none");
}

FieldErrors UserFormRules::check(const CheckedMap &form, bool creating)
{
    FieldErrors errors;
    const auto add = [&](const char *field, const char *key, const QVariantMap &params = {}) {
        errors.append({QLatin1String(field), QLatin1String(key), params});
    };
    for (const char *field : {"name", "role_id", "username"}) {
        if (blank(form, field))
            add(field, "validate.required");
    }
    // Trimmed first because the store saves the trimmed text; the shape is tested on what will be
    // stored.
    const QString email = textOf(form, "email").trimmed();
    if (!email.isEmpty() && !isEmail(email))
        add("email", "validate.email");
    const QString mobile = textOf(form, "mobile").trimmed();
    if (!mobile.isEmpty() && !isMobile(mobile))
        add("mobile", "validate.mobile");

    // Not trimmed: the store hashes the password exactly as typed, so spaces count towards its
    // length.
    const QString password = textOf(form, "password");
    if (password.isEmpty()) {
        if (creating)
            add("password", "validate.required");
    } else if (password.size() < PasswordMin) {
        add("password", "validate.min.numeric", {{"min", PasswordMin}});
    } else if (password.size() > PasswordMax) {
        add("password", "validate.max.numeric", {{"max", PasswordMax}});
    }

    if (form.value(QStringLiteral("type")).toString() == QLatin1String("representative")) {
        const QString type = commissionType(form.value(QStringLiteral("commission_type")));
        if (type != QLatin1String("none")) {
            bool number = false;
            const double value = textOf(form, "commission_value").trimmed().toDouble(&number);
            // Written as !(value > 0) so that a parsed "nan" fails too. With 150, a percentage is
            // refused while an amount passes.
            if (!number || !(value > 0))
                add("commission_value", "validate.required");
            else if (type == QLatin1String("percent") && value > 100)
                add("commission_value", "validate.max.numeric", {{"max", 100}});
        }
    }

    const QString confirmation = textOf(form, "password_confirmation");
    // When editing, two empty fields are equal and pass; a new password without its repetition
    // falls through to the mismatch error.
    if (confirmation.isEmpty() && creating)
        add("password_confirmation", "validate.required");
    else if (confirmation != password)
        add("password_confirmation", "validate.confirmed");
    return errors;
}
