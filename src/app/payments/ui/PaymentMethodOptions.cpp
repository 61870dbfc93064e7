#include "app/payments/ui/PaymentMethodOptions.h"

#include "app/i18n/Translator.h"
#include "app/shell/SettingStore.h"

SelectOptions PaymentMethodOptions::of(const SettingStore &settings)
{
    SelectOptions options;
    if (settings.allowPaymentCash())
        options.append({QStringLiteral("cash"), t("Cash"), {}, {}});
    if (settings.allowPaymentCard())
        options.append({QStringLiteral("card"), t("Card"), {}, {}});
    if (settings.allowPaymentTransfer())
        options.append({QStringLiteral("transfer"), t("Transfer"), {}, {}});
    if (settings.allowPaymentDeferred())
        options.append({QLatin1String(DEFERRED), t("Deferred"), {}, {}});
    return options;
}

QString PaymentMethodOptions::initial(const SettingStore &settings)
{
    const SelectOptions options = of(settings);
    return options.isEmpty() ? QStringLiteral("cash") : options.first().value.toString();
}

QString PaymentMethodOptions::stored(const QVariant &choice)
{
    const QString text = choice.toString();
    return text == QLatin1String(DEFERRED) ? QString() : text;
}

QString PaymentMethodOptions::label(const QString &method)
{
    if (method.isEmpty())
        return QStringLiteral("-");
    return t(method.left(1).toUpper() + method.mid(1));
}
