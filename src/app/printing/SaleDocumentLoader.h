#pragma once

#include "app/printing/PrintedLine.h"
#include "app/printing/PrintedSale.h"

#include <QHash>
#include <QList>

#include <optional>

// Reads a stored sale as its printed documents need it: the sale with the names of its
// customer, delivery agent, table and shift; its lines with product, unit, offer, tax rate
// and category names and their installment contracts. Database errors propagate; each read
// throws AppError FORBIDDEN unless the user may read a stored sale (StoreRights::saleReaders).
class SaleDocumentLoader
{
public:
    static std::optional<PrintedSale> sale(qint64 saleId);
    static QList<PrintedLine> items(qint64 saleId);
    // sale_item_id -> contract with its installments.
    static QHash<qint64, InstallmentContract> installmentContracts(qint64 saleId);
};
