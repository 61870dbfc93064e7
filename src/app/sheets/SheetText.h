#pragma once

#include <QString>
#include <QVariant>

// How sheet texts are compared: headers, link names and yes/no words.
class SheetText
{
public:
    // Lower case, each run of white space one space, trimmed.
    static QString normalise(const QString &text);
    // A cell as text: numbers in their shortest form (a barcode stays its digits).
    static QString cellText(const QVariant &cell);
    // "1", "true", "yes", "y", "on", "نعم", "صح", "active", "مفعل", "مفعّل", "نشط".
    static bool isTruthy(const QString &text);
    // A number as people type it in a sheet: Arabic-Indic or Persian digits, the Arabic
    // decimal separator "٫", thousands grouped with "," or "٬" ("1,000", "١٬٢٥٠٫٥"); an
    // empty text is 0, anything else that is no number is `fallback`.
    static double number(const QString &text, double fallback);
};
