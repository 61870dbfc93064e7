#pragma once

#include <QString>

// The limits of a search text. A search box keeps at most MaxLength characters and drops
// control characters as they are typed or pasted; the stores refuse the same input, so a
// search that skips the box cannot make SQLite's pattern matcher fail ("LIKE or GLOB pattern
// too complex") or match every row (a NUL character ends the pattern early).
class SearchText
{
public:
    static constexpr int MaxLength = 200;

    // `text` without control characters, cut to MaxLength characters.
    static QString clean(const QString &text);
    // Throws AppError SEARCH_TOO_LONG past MaxLength characters and SEARCH_CONTROL for a
    // control character.
    static void check(const QString &text);
};
