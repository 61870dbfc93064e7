#pragma once

#include "app/shell/ui/SelectOption.h"

class SettingStore;

// The payment methods a document (a purchase, a return, a refund) may use, as select options:
// PaymentMethods' methods the settings switch on, "Deferred" among them.
class PaymentMethodOptions
{
public:
    static SelectOptions of(const SettingStore &settings);
    // The same, with the method of the document answered (a selection, "deferred" for none)
    // still offered after the shop switched it off: the writers take it.
    static SelectOptions of(const SettingStore &settings, const QString &documentMethod);
    // The first offered, else "cash".
    static QString initial(const SettingStore &settings);
    // What the writer stores: empty for "Deferred".
    static QString stored(const QVariant &choice);
    // "Cash" ... translated, or "-" for none.
    static QString label(const QString &method);
};
