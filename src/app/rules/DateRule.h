#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The dates a store writes: a real calendar day ("2026-13-45" and "9999-99-99" are not) in
// the years a shop's books use, 2000 to 2099, on both engines. A date that breaks the rule is
// refused with the field's message, which states the range; it never becomes today silently.
class DateRule
{
public:
    static QDate first() { return {2000, 1, 1}; }
    static QDate last() { return {2099, 12, 31}; }

    // The day of "yyyy-MM-dd" or of "yyyy-MM-dd HH:mm[:ss]" (a real time of day), else none.
    static std::optional<QDate> read(const QString &text);
    // The translated message naming `field` when `text` is not a day in the range, else empty.
    static QString problem(const QString &field, const QString &text);
    // "yyyy-MM-dd" of a typed day; blank gives `blank` as it is (today, for most documents).
    // Throws AppError, code INVALID_DATE, with problem()'s message.
    static QString requireDay(const QString &field, const QString &text, const QString &blank);
    // "yyyy-MM-dd HH:mm:ss" of a typed day or day and time (a bare day at midnight); blank gives
    // `blank` as it is.
    static QString requireDateTime(const QString &field, const QString &text, const QString &blank);
};
