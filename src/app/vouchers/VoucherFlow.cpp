/*
 * Keeps the fixed table that ties a voucher type and a contact type to the kind of document
 * settled, and searches it by pair or by kind. A pair outside the table is an error for the
 * caller, while a kind is taken to be present.
 */
#include "app/vouchers/VoucherFlow.h"

#include "app/core/AppError.h"
#include "app/data/PurchaseStatus.h"
#include "app/data/SaleStatus.h"

const QList<VoucherFlow> &VoucherFlow::all()
{
    // Built on first use and kept until the program ends, so the references returned by of() and
    // ofKind() stay valid. Each kind stands in one row, which makes the search by kind
    // unambiguous.
    static const QList<VoucherFlow> flows{
        {QStringLiteral("receipt"), QStringLiteral("customer"), DocumentKind::Sale, QStringLiteral("invoice_date"),
         QString(storedText(SaleStatus::Completed))},
        {QStringLiteral("receipt"), QStringLiteral("supplier"), DocumentKind::PurchaseReturn, QStringLiteral("return_date"), {}},
        {QStringLiteral("payment"), QStringLiteral("customer"), DocumentKind::SaleReturn, QStringLiteral("return_date"), {}},
        {QStringLiteral("payment"), QStringLiteral("supplier"), DocumentKind::Purchase, QStringLiteral("purchase_date"),
         QString(storedText(PurchaseStatus::Received))},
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

const VoucherFlow &VoucherFlow::ofKind(DocumentKind kind)
{
    for (const VoucherFlow &flow : all())
        if (flow.kind == kind)
            return flow;
    // Every kind has its flow above.
    Q_UNREACHABLE();
}

QString VoucherFlow::contactTypeOfKind(DocumentKind kind)
{
    // Has to agree with the table above, where both sale kinds belong to customers.
    return kind == DocumentKind::Sale || kind == DocumentKind::SaleReturn ? QStringLiteral("customer")
                                                                          : QStringLiteral("supplier");
}
