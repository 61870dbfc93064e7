#pragma once

#include <QVariant>

// How the catalogue's writers read loosely typed form and spreadsheet values.
class FormValue
{
public:
    // false for null, false, 0, "", "0" and "false"; true otherwise.
    static bool truthy(const QVariant &value);
    static int flag(const QVariant &value) { return truthy(value) ? 1 : 0; }
    // A number; blank, null and anything that is not a finite number give `fallback`.
    static double number(const QVariant &value, double fallback = 0.0);
    // Null for null and for text that is blank after trimming; trimmed text otherwise.
    static QVariant textOrNull(const QVariant &value);
    // A link id: null unless a whole number above 0.
    static QVariant idOrNull(const QVariant &value);
    // "years", "months" or "days"; anything else "months".
    static QString durationType(const QVariant &value);
};
