/*
 * Reads a stored sale, its lines and their installment contracts in separate queries and turns the
 * rows into print structures. Each entry point checks the reader's rights before it touches the
 * database, so the methods can be called alone and in any order. Loading the lines also loads the
 * contracts and attaches each to its line by sale item id.
 */
#include "app/printing/SaleDocumentLoader.h"

#include "app/data/QueryBuilder.h"
#include "app/data/QueuedConnection.h"
#include "app/shell/StoreRights.h"

std::optional<PrintedSale> SaleDocumentLoader::sale(qint64 saleId)
{
    // Reprints, the receipt after a sale, kitchen tickets and invoice messages: the screens
    // that may read a stored sale, no one else.
    StoreRights::requireAny(StoreRights::saleReaders());
    // Left joins keep a sale that has no customer, delivery, table or shift; an inner join would
    // make it look as if it didn't exist. Contacts are joined twice, once per role, hence the
    // aliases.
    const SqlRows rows = QueryBuilder::open()->select(
        QStringLiteral("SELECT s.*, c.name AS customer_name, c.business_name AS customer_business_name, "
                       "c.balance AS customer_balance, d.name AS delivery_name, t.name AS table_name, "
                       "sh.shift_number AS shift_number "
                       "FROM sales s LEFT JOIN contacts c ON c.id = s.customer_id "
                       "LEFT JOIN contacts d ON d.id = s.delivery_id LEFT JOIN tables t ON t.id = s.table_id "
                       "LEFT JOIN shifts sh ON sh.id = s.shift_id WHERE s.id = ? LIMIT 1"),
        {saleId});
    // An unknown id gives an empty result, while a lack of rights throws.
    if (rows.isEmpty())
        return std::nullopt;
    return PrintedSale::fromRow(rows.first());
}

QHash<qint64, InstallmentContract> SaleDocumentLoader::installmentContracts(qint64 saleId)
{
    StoreRights::requireAny(StoreRights::saleReaders());
    QHash<qint64, InstallmentContract> contracts;
    auto connection = QueryBuilder::open();
    const SqlRows heads = connection->select(
        QStringLiteral("SELECT * FROM installment_contracts WHERE sale_id = ? ORDER BY id"), {saleId});
    if (heads.isEmpty())
        return contracts;
    // One query fetches the installments of all contracts of the sale, and its order survives the
    // grouping below.
    const SqlRows items = connection->select(
        QStringLiteral("SELECT i.* FROM installment_contract_items i JOIN installment_contracts c ON c.id = i.contract_id "
                       "WHERE c.sale_id = ? ORDER BY i.sort, i.id"),
        {saleId});
    for (const SqlRow &head : heads) {
        QList<SqlRow> own;
        for (const SqlRow &item : items) {
            if (item.toInt(QStringLiteral("contract_id")) == head.toInt(QStringLiteral("id")))
                own.append(item);
        }
        // Inserting replaces an earlier entry, so if two contracts name the same sale item, the
        // one with the higher id is kept.
        contracts.insert(head.toInt(QStringLiteral("sale_item_id")), InstallmentContract::fromRows(head, own));
    }
    return contracts;
}

QList<PrintedLine> SaleDocumentLoader::items(qint64 saleId)
{
    StoreRights::requireAny(StoreRights::saleReaders());
    // The unit name stored on the line wins, then the chosen product unit, then the product's base
    // unit. COALESCE skips only NULL, so an empty stored name would still win. The order by id
    // fixes the printed line numbers.
    const SqlRows rows = QueryBuilder::open()->select(
        QStringLiteral("SELECT si.*, p.name AS product_name, p.sku AS product_sku, p.barcode AS product_barcode, "
                       "o.name AS offer_name, tr.rate AS tax_rate, p.category_id AS category_id, cat.name AS category_name, "
                       "COALESCE(si.unit_name, pu_unit.short_name, pu_unit.name, base.short_name, base.name) AS unit_short_name, "
                       "COALESCE(si.unit_name, pu_unit.name, base.name) AS unit_name "
                       "FROM sale_items si LEFT JOIN products p ON p.id = si.product_id "
                       "LEFT JOIN offers o ON o.id = si.offer_id LEFT JOIN tax_rates tr ON tr.id = si.tax_rate_id "
                       "LEFT JOIN categories cat ON cat.id = p.category_id "
                       "LEFT JOIN product_units pu ON pu.id = si.product_unit_id LEFT JOIN units pu_unit ON pu_unit.id = pu.unit_id "
                       "LEFT JOIN units base ON base.id = p.unit_id WHERE si.sale_id = ? ORDER BY si.id"),
        {saleId});
    // Fetched once before the loop, so the number of queries doesn't grow with the lines.
    const QHash<qint64, InstallmentContract> contracts = installmentContracts(saleId);
    QList<PrintedLine> lines;
    lines.reserve(rows.size());
    for (const SqlRow &row : rows) {
        PrintedLine line = PrintedLine::fromRow(row);
        // The id is the sale line's own, the same value the contracts are keyed by. A line without
        // a contract keeps its default.
        const auto contract = contracts.constFind(row.toInt(QStringLiteral("id")));
        if (contract != contracts.constEnd())
            line.installmentContract = *contract;
        lines.append(std::move(line));
    }
    return lines;
}
