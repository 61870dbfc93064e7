#pragma once

#include <optional>

// The "Paid" field follows the amount due now until the cashier types in it; from then on
// the typed amount stays until the cart is empty again or the sale is held. A resumed sale
// counts as typed, so its held amount stays.
class PaidAmountRule
{
public:
    bool typed() const { return m_typed; }
    void cashierTyped() { m_typed = true; }
    void cartEmptied() { m_typed = false; }
    void saleHeld() { m_typed = false; }
    void saleResumed() { m_typed = true; }
    // The paid amount for a new amount due now: none while the typed amount holds.
    std::optional<double> follow(double dueNowRounded) const
    {
        return m_typed ? std::nullopt : std::optional<double>(dueNowRounded);
    }

private:
    bool m_typed = false;
};
