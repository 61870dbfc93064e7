#include "app/vouchers/VoucherLabels.h"

#include "app/i18n/Translator.h"

QString VoucherLabels::kind(const QString &payableType)
{
    if (payableType == QLatin1String("sale"))
        return t("Sales Invoice");
    if (payableType == QLatin1String("purchase"))
        return t("Purchase");
    if (payableType == QLatin1String("sale_return"))
        return t("Sales Return");
    return t("Purchase Return");
}

QString VoucherLabels::method(const QString &paymentMethod)
{
    if (paymentMethod == QLatin1String("cash"))
        return t("Cash");
    if (paymentMethod == QLatin1String("card"))
        return t("Card");
    return t("Transfer");
}
