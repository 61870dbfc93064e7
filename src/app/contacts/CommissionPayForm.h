#pragma once

#include "app/contacts/CommissionLedger.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// What the pay-commission drawer shows and checks for its four modes.
struct CommissionPayForm
{
    enum class Mode { Sale, Marketer, Partner, Representative };

    Mode mode = Mode::Sale;
    double commission = 0;
    double paid = 0;
    double unpaid = 0; // never below 0, at the shop's rounding

    // Reads the figures: the sale row's own in mode Sale, the person's totals otherwise.
    static CommissionPayForm load(Mode mode, const SqlRow &record, const std::function<double(double)> &round);

    struct Problem
    {
        QString key;
        QVariantMap params;
    };
    std::optional<Problem> validate(double amount) const;

    // Pays by mode; returns the amount paid.
    double pay(const SqlRow &record, double amount) const;
};
