#pragma once

#include "app/shell/ui/SelectOption.h"

class SettingStore;

// The payment methods a document (a purchase, a return, a refund) may use, each while its
// setting is on: "Cash", "Card", "Transfer" and "Deferred" (stored as no method: nothing is
// paid now and the amount stays on the contact's account).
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
