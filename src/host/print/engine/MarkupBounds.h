#pragma once

#include <QString>

// Bounds the size attributes of printed markup before Qt lays it out. Qt reads
// `cellspacing`, `cellpadding`, `border`, `width`, `height`, `colspan` and `rowspan` as
// plain numbers, and a figure far past any page (1e38, inf) overflows its fixed-point
// layout: the table layout never ends. A value Qt would take is kept when it is within
// its bound and clamped to the bound otherwise; a value that is not a number (NaN, text)
// is dropped, as Qt would ignore it. Everything else, and every value within bounds (the
// program's own cellspacing="0", width="100%"), is left exactly as written.
class MarkupBounds
{
public:
    static constexpr double MaxSpacingPx = 100;  // cellspacing, cellpadding, border
    static constexpr double MaxLengthPx = 20000; // width, height
    static constexpr int MaxSpan = 100;          // colspan, rowspan

    static QString bounded(const QString &html);
};
