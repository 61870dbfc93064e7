/*
 * Decides by plain text comparison and two patterns what a contact's type and fields allow.
 * fieldError picks the check by field name and hands emails and numbers to isEmail and isMobile;
 * nothing here keeps state between calls apart from the compiled patterns.
 */
#include "app/contacts/ContactRules.h"

#include <QRegularExpression>

namespace contactrules {

bool isCommissionType(const QString &contactType)
{
    return contactType == QLatin1String("marketer") || contactType == QLatin1String("partner");
}

bool hidesAccountFields(const QString &contactType)
{
    return isCommissionType(contactType);
}

bool isEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(text).hasMatch();
}

bool isMobile(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9]{7,15}$"));
    return pattern.match(text).hasMatch();
}

QString fieldError(const QString &field, const QVariant &value)
{
    const QString text = value.toString();
    if (field == QLatin1String("name"))
        return text.trimmed().isEmpty() ? QStringLiteral("validate.required") : QString();
    // Apart from the name, a blank field passes; a single space is not blank here and goes on to
    // the pattern, which rejects it.
    if (text.isEmpty())
        return {};
    if (field == QLatin1String("email"))
        return isEmail(text) ? QString() : QStringLiteral("validate.email");
    if (field == QLatin1String("mobile") || field == QLatin1String("phone"))
        return isMobile(text) ? QString() : QStringLiteral("validate.mobile");
    return {};
}

QString permissionPrefix(const QString &contactType)
{
    // "delivery" is the one irregular plural; "partner" simply becomes "partners".
    return contactType == QLatin1String("delivery") ? QStringLiteral("deliveries") : contactType + QLatin1Char('s');
}

} // namespace contactrules
