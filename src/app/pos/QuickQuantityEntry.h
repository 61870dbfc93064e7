#pragma once

#include "app/pos/Cart.h"

#include <QString>

// The "+" key of the till: sets the last line's quantity from typed digits. Opens only with
// the focus outside text fields, a non-empty cart and no scan under way.
class QuickQuantityEntry
{
public:
    enum class KeyOutcome { Consumed, Applied, Closed, PassedOn };

    bool isOpen() const { return m_open; }
    const QString &digits() const { return m_digits; }

    // Whether the "+" key opened the entry.
    bool open(const Cart &cart, bool focusInTextField, bool scanInProgress);
    // A key while open: digits and one point are collected, Backspace deletes, Enter applies,
    // Escape closes; any other key closes the entry and is handled by the till as usual.
    KeyOutcome key(const QString &text, Cart &cart);
    // The warning of the last apply ("Only {n} in stock"), empty when the line took it all.
    const QString &warning() const { return m_warning; }

private:
    void apply(Cart &cart);

    bool m_open = false;
    QString m_digits;
    QString m_warning;
};
