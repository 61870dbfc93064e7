/*
 * Holds the fixed table of payable document kinds and finds an entry by kind or by its stored
 * text.
 */
#include "app/payments/PayableType.h"

#include "app/core/AppError.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"

const QList<PayableType> &PayableType::all()
{
    // The list is static, so the references handed out by the lookups stay valid. The sign offsets
    // the balance effect of the due: an unpaid return of 50 counts as -50, and paying 20 of it
    // adds 20, leaving -30.
    static const QList<PayableType> kinds{
        {DocumentKind::Sale, QStringLiteral("sales"), QStringLiteral("customer_id"), QStringLiteral("in"), -1},
        {DocumentKind::Purchase, QStringLiteral("purchases"), QStringLiteral("supplier_id"), QStringLiteral("out"), -1},
        {DocumentKind::SaleReturn, QStringLiteral("sale_returns"), QStringLiteral("customer_id"), QStringLiteral("out"), 1},
        {DocumentKind::PurchaseReturn, QStringLiteral("purchase_returns"), QStringLiteral("supplier_id"),
         QStringLiteral("in"), 1},
    };
    return kinds;
}

// A new document kind needs an entry in the list first, because running past the loop is undefined
// behaviour.
const PayableType &PayableType::of(DocumentKind kind)
{
    for (const PayableType &type : all())
        if (type.kind == kind)
            return type;
    // Every kind has its entry above.
    Q_UNREACHABLE();
}

const PayableType &PayableType::ofStored(QStringView text)
{
    if (const std::optional<DocumentKind> kind = documentKindOf(text))
        return of(*kind);
    throw errorWithValues(tr_key("Unknown payable type: {kind}"), {{QStringLiteral("kind"), text.toString()}},
                          QStringLiteral("UNKNOWN_PAYABLE_TYPE"));
}
