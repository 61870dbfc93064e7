/*
 * Collects typed keys into a number and sets it as the quantity of the cart's last line. open()
 * clears the old digits and warning, key() gathers text while the entry is open, and Enter hands
 * over to apply().
 */
#include "app/pos/QuickQuantityEntry.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/shell/KeystrokeBuffer.h"

#include <cmath>

bool QuickQuantityEntry::open(const Cart &cart, bool focusInTextField, bool scanInProgress)
{
    if (focusInTextField || cart.isEmpty() || scanInProgress)
        return false;
    m_open = true;
    m_digits.clear();
    m_warning.clear();
    return true;
}

QuickQuantityEntry::KeyOutcome QuickQuantityEntry::key(const QString &text, Cart &cart)
{
    if (!m_open)
        return KeyOutcome::PassedOn;
    // Key names such as "Enter" are longer than one character and give a null QChar, which fails
    // both tests below.
    const QChar c = text.size() == 1 ? KeystrokeBuffer::asciiDigit(text.at(0)) : QChar();
    if (c.isDigit() && c.unicode() < 128) {
        m_digits.append(c);
        return KeyOutcome::Consumed;
    }
    if (c == QLatin1Char('.') && !m_digits.contains(QLatin1Char('.'))) {
        m_digits.append(c);
        return KeyOutcome::Consumed;
    }
    if (text == QLatin1String("Backspace")) {
        m_digits.chop(1);
        return KeyOutcome::Consumed;
    }
    // A second point also ends here: after "1.5", another "." closes the entry without applying
    // it.
    m_open = false;
    if (text == QLatin1String("Enter") || text == QLatin1String("\r") || text == QLatin1String("\n")) {
        apply(cart);
        return KeyOutcome::Applied;
    }
    return text == QLatin1String("Escape") ? KeyOutcome::Closed : KeyOutcome::PassedOn;
}

void QuickQuantityEntry::apply(Cart &cart)
{
    m_warning.clear();
    const double wanted = num::fromText(m_digits, std::nan(""));
    // NaN, infinity, zero and negatives leave the line unchanged, with no warning.
    if (!std::isfinite(wanted) || !(wanted > 0))
        return;
    if (cart.isEmpty()) {
        m_warning = t("Cart is empty");
        return;
    }
    const int last = int(cart.lines().size()) - 1;
    cart.updateCartQuantity(last, wanted);
    // Read again after the update because the cart may keep less than was asked for.
    const CartLine &line = cart.lines()[last];
    if (line.quantity < wanted)
        m_warning = t("Only {n} in stock", {{"n", num::shortest(line.stockQuantity)}});
}
