#pragma once

#include <QString>

// One column of a written sheet: its title, the row field it shows and its type. The types
// "money", "qty", "number" and "percent" are written as numbers, every other as text.
struct XlsxColumn
{
    QString header;
    QString field;
    QString type;

    bool isNumeric() const
    {
        return type == QLatin1String("money") || type == QLatin1String("qty") || type == QLatin1String("number") ||
               type == QLatin1String("percent");
    }
};
