#pragma once

#include <optional>

// The "Paid" field follows the amount due now until the cashier types in it; from then on
// the typed amount stays until the cart is empty again or the sale is held. A resumed sale
// takes back the state it was held with: a typed amount stays, one that followed the amount
// due follows it again (lines added after resuming are paid for too).
class PaidAmountRule
{
public:
    bool typed() const { return m_typed; }
    void cashierTyped() { m_typed = true; }
    void cartEmptied() { m_typed = false; }
    void saleHeld() { m_typed = false; }
    void saleResumed(bool typedWhenHeld) { m_typed = typedWhenHeld; }
    // The paid amount for a new amount due now: none while the typed amount holds.
    std::optional<double> follow(double dueNowRounded) const
    {
        return m_typed ? std::nullopt : std::optional<double>(dueNowRounded);
    }

private:
    bool m_typed = false;
};
