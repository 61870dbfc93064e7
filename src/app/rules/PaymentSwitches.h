#pragma once

// Which payment methods the shop switches on. The settings store answers it; the payment
// rules read it without knowing the store.
class PaymentSwitches
{
public:
    virtual bool allowPaymentCash() const = 0;
    virtual bool allowPaymentCard() const = 0;
    virtual bool allowPaymentTransfer() const = 0;
    virtual bool allowPaymentDeferred() const = 0;

protected:
    PaymentSwitches() = default;
    PaymentSwitches(const PaymentSwitches &) = default;
    PaymentSwitches &operator=(const PaymentSwitches &) = default;
    ~PaymentSwitches() = default;
};
