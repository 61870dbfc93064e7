#pragma once

#include <QString>
#include <QVariant>

// Text for a UNIQUE column: blank text is stored as NULL, so that any number of rows may
// leave the column empty without colliding.
inline QVariant uniqueText(const QString &text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

inline QVariant uniqueText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    return value.typeId() == QMetaType::QString ? uniqueText(value.toString()) : value;
}
