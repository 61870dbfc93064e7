#pragma once

#include <QString>

// How the counted cash compares with the expected cash: within half a cent it is balanced.
struct CashCountResult
{
    QString result;   // "surplus", "shortage" or "balanced"
    QString label;    // message key
    QString severity; // tag severity

    // `difference` = counted minus expected; not a finite number counts as 0.
    static CashCountResult of(double difference);
};
