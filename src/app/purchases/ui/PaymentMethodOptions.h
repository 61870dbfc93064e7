#pragma once

#include "app/shell/ui/SelectOption.h"

class SettingStore;

// The payment methods a purchase or a return may use, each while its setting is on:
// "cash", "card", "transfer" and "deferred" (nothing paid now).
class PaymentMethodOptions
{
public:
    static SelectOptions offered(const SettingStore &settings);
    // The first offered, else "cash".
    static QString firstOffered(const SettingStore &settings);
};
