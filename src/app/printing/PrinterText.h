#pragma once

#include <QByteArray>
#include <QString>

// One line of text as the bytes a code page 864 printer prints left to right: Arabic letters
// in the presentation form their neighbours ask for, lam-alef joined, vowel marks and tatweel
// dropped, right-to-left runs reversed, anything without a byte as "?".
class PrinterText
{
public:
    QByteArray bytes;
    int cols = 0; // one byte is one column

    static PrinterText encode(const QString &text);
};
