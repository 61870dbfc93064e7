#pragma once

#include <QString>
#include <QVariant>

// Texts of list cells and details rows: "-" for nothing, relative times, dates with times.
class CellText
{
public:
    static QString dash(const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; }
    static QString dash(const QVariant &value) { return dash(value.isNull() ? QString() : value.toString()); }
    // "3 minutes ago", or "-".
    static QString relative(const QVariant &value);
    // The date and time in the page's format, or "-".
    static QString dateTime(const QVariant &value);
};
