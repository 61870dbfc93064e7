#pragma once

#include "app/data/StoredValue.h"

#include <QLatin1String>

// The money documents of the shop. Their stored text is written to payable_type and
// source_type columns and into backups, so it never changes; this is the one place that
// maps the kind to and from that text.
enum class DocumentKind
{
    Sale,
    Purchase,
    SaleReturn,
    PurchaseReturn,
};

constexpr QLatin1String storedText(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Sale:
        return QLatin1String("sale");
    case DocumentKind::Purchase:
        return QLatin1String("purchase");
    case DocumentKind::SaleReturn:
        return QLatin1String("sale_return");
    case DocumentKind::PurchaseReturn:
        return QLatin1String("purchase_return");
    }
    return {};
}

// The kind stored as `text`; nothing for any other text (an opening balance, a voucher).
inline std::optional<DocumentKind> documentKindOf(QStringView text)
{
    return storedValueOf(text, std::array{DocumentKind::Sale, DocumentKind::Purchase, DocumentKind::SaleReturn,
                                          DocumentKind::PurchaseReturn});
}
