#include "app/payments/PayableType.h"

#include "app/core/AppError.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"

const QList<PayableType> &PayableType::all()
{
    static const QList<PayableType> kinds{
        {QStringLiteral("sale"), QStringLiteral("sales"), QStringLiteral("customer_id"), QStringLiteral("in"), -1},
        {QStringLiteral("purchase"), QStringLiteral("purchases"), QStringLiteral("supplier_id"), QStringLiteral("out"), -1},
        {QStringLiteral("sale_return"), QStringLiteral("sale_returns"), QStringLiteral("customer_id"), QStringLiteral("out"), 1},
        {QStringLiteral("purchase_return"), QStringLiteral("purchase_returns"), QStringLiteral("supplier_id"),
         QStringLiteral("in"), 1},
    };
    return kinds;
}

const PayableType &PayableType::of(const QString &kind)
{
    for (const PayableType &type : all())
        if (type.kind == kind)
            return type;
    throw errorWithValues(tr_key("Unknown payable type: {kind}"), {{QStringLiteral("kind"), kind}},
                          QStringLiteral("UNKNOWN_PAYABLE_TYPE"));
}

bool PayableType::isPayable(const QString &kind)
{
    for (const PayableType &type : all())
        if (type.kind == kind)
            return true;
    return false;
}
