#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// A refused form field: the field's name, the message key ("validate.required") and the
// key's parameters beside `field` (which the screen fills with the field's own title).
struct FieldError
{
    QString field;
    QString key;
    QVariantMap params;

    bool operator==(const FieldError &other) const = default;
};

using FieldErrors = QList<FieldError>;
