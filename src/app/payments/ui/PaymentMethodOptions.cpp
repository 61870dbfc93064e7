/*
 * Turns the enabled payment methods into select options and picks the starting one, leaving the
 * rules themselves to PaymentMethods.
 */
#include "app/payments/ui/PaymentMethodOptions.h"

#include "app/rules/PaymentMethods.h"
#include "app/shell/SettingStore.h"

#include <algorithm>

SelectOptions PaymentMethodOptions::of(const SettingStore &settings)
{
    SelectOptions options;
    for (const QString &method : PaymentMethods::enabled(settings))
        options.append({method, PaymentMethods::label(method), {}, {}});
    return options;
}

SelectOptions PaymentMethodOptions::of(const SettingStore &settings, const QString &documentMethod)
{
    SelectOptions options = of(settings);
    // Prevents a duplicate: with cash and card enabled, a "card" document adds nothing, while a
    // known method switched off since goes last.
    const bool offered = std::any_of(options.cbegin(), options.cend(),
                                     [&](const SelectOption &option) { return option.value.toString() == documentMethod; });
    // An unknown or misspelt method is not offered.
    if (!offered && PaymentMethods::isKnown(documentMethod))
        options.append({documentMethod, PaymentMethods::label(documentMethod), {}, {}});
    return options;
}

QString PaymentMethodOptions::initial(const SettingStore &settings)
{
    const QStringList methods = PaymentMethods::enabled(settings);
    // The order of the enabled list decides the default; cash stands in when the list is empty.
    return methods.isEmpty() ? QString(PaymentMethods::Cash) : methods.first();
}

QString PaymentMethodOptions::stored(const QVariant &choice)
{
    return PaymentMethods::stored(choice.toString()).toString();
}

QString PaymentMethodOptions::label(const QString &method)
{
    return PaymentMethods::label(method);
}
