/*
 * Builds the choices from four switches in a fixed order, which also decides the first one: with
 * cash off and card on it is "card".
 */
#include "app/purchases/ui/PaymentMethodOptions.h"

#include "app/i18n/Translator.h"
#include "app/shell/SettingStore.h"

SelectOptions PaymentMethodOptions::offered(const SettingStore &settings)
{
    SelectOptions options;
    if (settings.allowPaymentCash())
        options.append({QStringLiteral("cash"), t("Cash"), {}, {}});
    if (settings.allowPaymentCard())
        options.append({QStringLiteral("card"), t("Card"), {}, {}});
    if (settings.allowPaymentTransfer())
        options.append({QStringLiteral("transfer"), t("Transfer"), {}, {}});
    if (settings.allowPaymentDeferred())
        options.append({QStringLiteral("deferred"), t("Deferred"), {}, {}});
    return options;
}

QString PaymentMethodOptions::firstOffered(const SettingStore &settings)
{
    // With the four switches off the list is empty and "cash" comes back although it is not
    // offered.
    const SelectOptions options = offered(settings);
    return options.isEmpty() ? QStringLiteral("cash") : options.first().value.toString();
}
