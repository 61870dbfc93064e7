#pragma once

#include "app/pos/CompletedSale.h"

#include <QString>

#include <optional>

// What a payment key came to, for the till's toast.
struct PaymentOutcome
{
    enum class Kind {
        Ignored,   // nothing to do: an empty cart, a checkout under way, the method off, the shift prompt cancelled
        Refused,   // a warning before anything ran ("Select a customer to defer the payment")
        Completed, // the sale is written; `message` is the success text
        Failed,    // checkout failed; the cart is kept
    };
    Kind kind = Kind::Ignored;
    QString message;
    std::optional<CompletedSale> sale;
};
