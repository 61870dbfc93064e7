#pragma once

#include "app/shell/ui/SelectOption.h"

class SettingStore;

// The refund's payment methods as the shop offers them: "Cash", "Card", "Transfer" and
// "Deferred" (sent as no method: the refund stays on the customer's account).
class PaymentMethodOptions
{
public:
    static constexpr const char *DEFERRED = "deferred";

    static SelectOptions of(const SettingStore &settings);
    // The first offered, else "cash".
    static QString initial(const SettingStore &settings);
    // What the writer stores: empty for "Deferred".
    static QString stored(const QVariant &choice);
    // "Cash" ... translated, or "-" for none.
    static QString label(const QString &method);
};
