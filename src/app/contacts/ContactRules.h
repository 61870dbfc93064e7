#pragma once

#include <QString>
#include <QVariantMap>

// The contact form's checks, shared by the form and the tests. Each returns the message key
// of the first rule that fails, or an empty text.
namespace contactrules {

// Which fields a type shows and writes.
bool isCommissionType(const QString &contactType); // marketers and partners
bool hidesAccountFields(const QString &contactType); // business name, addresses, zip, limits

// Non-space, non-@ characters around one "@" and a dot.
bool isEmail(const QString &text);
// An optional "+" and 7 to 15 ASCII digits (digits of other scripts are not accepted).
bool isMobile(const QString &text);

// "validate.required", "validate.email", "validate.mobile" or empty, for one field.
QString fieldError(const QString &field, const QVariant &value);

// The plural used by the permissions of a type: "customers", "deliveries" ...
QString permissionPrefix(const QString &contactType);

} // namespace contactrules
