#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// Fills "{name}" placeholders (letters, digits, underscores) with the values of that name; a
// value that is missing from `values`... stays as written; a null value gives empty text.
class MessageTemplate
{
public:
    static QString fill(const QString &text, const QHash<QString, QVariant> &values);
};
