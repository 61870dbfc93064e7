#include "app/vouchers/VoucherFlow.h"

#include "app/core/AppError.h"

const QList<VoucherFlow> &VoucherFlow::all()
{
    static const QList<VoucherFlow> flows{
        {QStringLiteral("receipt"), QStringLiteral("customer"), QStringLiteral("sale"), QStringLiteral("invoice_date"),
         QStringLiteral("completed")},
        {QStringLiteral("receipt"), QStringLiteral("supplier"), QStringLiteral("purchase_return"),
         QStringLiteral("return_date"), {}},
        {QStringLiteral("payment"), QStringLiteral("customer"), QStringLiteral("sale_return"), QStringLiteral("return_date"),
         {}},
        {QStringLiteral("payment"), QStringLiteral("supplier"), QStringLiteral("purchase"), QStringLiteral("purchase_date"),
         QStringLiteral("received")},
    };
    return flows;
}

const VoucherFlow &VoucherFlow::of(const QString &voucherType, const QString &contactType)
{
    for (const VoucherFlow &flow : all())
        if (flow.voucherType == voucherType && flow.contactType == contactType)
            return flow;
    throw AppError(QStringLiteral("No voucher flow for ") + voucherType + QLatin1Char('/') + contactType,
                   QStringLiteral("NO_VOUCHER_FLOW"));
}

QString VoucherFlow::contactTypeOfKind(const QString &kind)
{
    return kind == QLatin1String("sale") || kind == QLatin1String("sale_return") ? QStringLiteral("customer")
                                                                                 : QStringLiteral("supplier");
}
