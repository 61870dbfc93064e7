#pragma once

#include "host/sql/SqlRow.h"

#include <QString>

#include <optional>

// The state of a commission, derived from what is owed and what was paid; never stored.
struct CommissionStatus
{
    QString value;    // "pending", "partial" or "paid"
    QString label;    // message key
    QString severity; // tag severity

    // Paid when paid reaches owed (within a thousand-millionth), pending while nothing is
    // paid, partial otherwise; a commission of 0 is paid from the start.
    static CommissionStatus of(double owed, double paid);
    // The sale's marketer commission; nullopt for a sale without a marketer.
    static std::optional<CommissionStatus> ofSaleMarketer(const SqlRow &sale);
    // One partner's share of a sale (a sale_partners row).
    static CommissionStatus ofPartnerShare(const SqlRow &share);
};
