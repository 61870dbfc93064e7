/*
 * Converts between zero-based column numbers and letters, which count in base 26 without a zero
 * digit.
 */
#include "app/xlsx/XlsxCellRef.h"

QString XlsxCellRef::columnLetters(int column)
{
    QString letters;
    // Column 27: n = 28 gives B, then n = 1 gives A, so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

int XlsxCellRef::columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference.at(i).unicode();
        const int letter = c >= u'A' && c <= u'Z' ? c - u'A' : c >= u'a' && c <= u'z' ? c - u'a' : -1;
        if (letter < 0)
            break;
        column = column * 26 + letter + 1;
        // Stopping here also prevents overflow on long input.
        if (column > MaxColumn + 1)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}
