/*
 * Checks the scale form field by field and returns the errors in field order, at most one per
 * field and none for a valid form. Blank values are caught before the number tests, so a missing
 * number reads as required, not as malformed.
 */
#include "app/admin/ScaleFormRules.h"

#include <QRegularExpression>

#include <cmath>

namespace {

bool blank(const QVariant &value)
{
    // Zero is not blank, since its text is "0"; decimal places may therefore be 0.
    return value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty();
}

// A whole number of at least `minimum`, given as a number or as text.
bool wholeAtLeast(const QVariant &value, double minimum)
{
    // Read through text, so 3 and " 3 " give the same result. "2.5" differs from its floor and
    // fails. The finite test is needed because "inf" parses as a number and equals its own floor.
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) && number == std::floor(number) && number >= minimum;
}

} // namespace

FieldErrors ScaleFormRules::check(const CheckedMap &form)
{
    FieldErrors errors;
    const auto add = [&](const QString &field, const char *key) { errors.append({field, QLatin1String(key), {}}); };
    if (blank(form.value(QStringLiteral("name"))))
        add(QStringLiteral("name"), "validate.required");
    // The trimmed form is checked because " 21 " is stored as "21".
    const QString prefix = ScaleFormRules::prefix(form.value(QStringLiteral("prefix")));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (prefix.isEmpty())
        add(QStringLiteral("prefix"), "validate.required");
    else if (!digits.match(prefix).hasMatch())
        add(QStringLiteral("prefix"), "validate.digits");
    const QString type = form.value(QStringLiteral("value_type")).toString();
    if (type.isEmpty())
        add(QStringLiteral("value_type"), "validate.required");
    else if (type != QLatin1String("weight") && type != QLatin1String("price"))
        add(QStringLiteral("value_type"), "validate.required");
    for (const QString &field : {QStringLiteral("product_code_length"), QStringLiteral("value_length")}) {
        const QVariant value = form.value(field);
        if (blank(value))
            add(field, "validate.required");
        else if (!wholeAtLeast(value, 1))
            add(field, "validate.positive");
    }
    const QVariant places = form.value(QStringLiteral("decimal_places"));
    // The minimum is 0 here, against 1 for the lengths above.
    if (blank(places))
        add(QStringLiteral("decimal_places"), "validate.required");
    else if (!wholeAtLeast(places, 0))
        add(QStringLiteral("decimal_places"), "validate.numeric");
    return errors;
}
