/*
 * Translates stored codes into the words shown to the user, at the moment of the call.
 */
#include "app/vouchers/VoucherLabels.h"

#include "app/data/DocumentKind.h"
#include "app/i18n/Translator.h"

QString VoucherLabels::kind(const QString &payableType)
{
    // Text that names no known kind is treated as a purchase return, and both cases leave the
    // switch for the last line.
    switch (documentKindOf(payableType).value_or(DocumentKind::PurchaseReturn)) {
    case DocumentKind::Sale:
        return t("Sales Invoice");
    case DocumentKind::Purchase:
        return t("Purchase");
    case DocumentKind::SaleReturn:
        return t("Sales Return");
    case DocumentKind::PurchaseReturn:
        break;
    }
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
