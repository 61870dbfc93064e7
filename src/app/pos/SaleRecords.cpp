/*
 * Reads stored sales for the sales list, the till and the invoice views. The list's page, filters
 * and rows live together in m_list: the reset methods change only its settings, paginate turns
 * them into a page of rows and a total, and prependSale adds a fresh sale without a query.
 * paginate and prependSale announce their change through listChanged. The other methods leave
 * m_list alone and return what they read, with findItems adding each line's installment contract
 * from loadInstallmentContracts.
 */
#include "app/pos/SaleRecords.h"

#include "app/data/QueryBuilder.h"
#include "app/rules/PaymentMethods.h"
#include "app/shell/BranchStore.h"
#include "app/rules/Formatting.h"
#include "app/shell/MatchedIds.h"
#include "app/shell/PageSession.h"
#include "app/shell/StoreRights.h"

namespace {

// The most customer ids a keyword search passes on as a list; beyond that, paginate matches the
// names in the joined contacts instead.
constexpr int MatchedCustomersLimit = 5000;

QueryBuilder salesWithJoins()
{
    // contacts is joined three times, as customer, delivery and marketer, so each needs its own
    // alias. They are left joins because a sale may lack any of them, or a table or shift, and
    // must still be listed.
    QueryBuilder query = QueryBuilder::table(QStringLiteral("sales as s"));
    query.leftJoin(QStringLiteral("contacts as c"), QStringLiteral("c.id"), QStringLiteral("="), QStringLiteral("s.customer_id"))
        .leftJoin(QStringLiteral("contacts as d"), QStringLiteral("d.id"), QStringLiteral("="), QStringLiteral("s.delivery_id"))
        .leftJoin(QStringLiteral("contacts as m"), QStringLiteral("m.id"), QStringLiteral("="), QStringLiteral("s.marketer_id"))
        .leftJoin(QStringLiteral("tables as t"), QStringLiteral("t.id"), QStringLiteral("="), QStringLiteral("s.table_id"))
        .leftJoin(QStringLiteral("shifts as sh"), QStringLiteral("sh.id"), QStringLiteral("="), QStringLiteral("s.shift_id"))
        .select(QStringLiteral("s.*"), QStringLiteral("c.name AS customer_name"),
                QStringLiteral("c.business_name AS customer_business_name"), QStringLiteral("c.balance AS customer_balance"),
                QStringLiteral("c.mobile AS customer_mobile"), QStringLiteral("d.name AS delivery_name"),
                QStringLiteral("m.name AS marketer_name"), QStringLiteral("t.name AS table_name"),
                QStringLiteral("sh.shift_number AS shift_number"));
    return query;
}

} // namespace

SaleRecords::SaleRecords(PageSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
}

void SaleRecords::resetTableData()
{
    // Changes the settings only; the rows stay as they are until paginate is called.
    m_list.page = 1;
    m_list.first = 0;
    m_list.perPage = 10;
}

void SaleRecords::resetFilters()
{
    // An invalid QVariant means no filter, which is how paginate tests status, customer and
    // payment method. The page number is not touched here, as resetTableData does that.
    m_list.search.clear();
    m_list.status = QVariant();
    m_list.customerId = QVariant();
    m_list.paymentMethod = QVariant();
    m_list.dateRange.clear();
}

void SaleRecords::paginate()
{
    const QString search = m_list.search.trimmed();
    // The customers a keyword names are looked up first and their sales found by the
    // customer's index, rather than the customer joined to every sale; past a few thousand
    // of them the join decides.
    std::optional<QVariantList> customers;
    if (!search.isEmpty()) {
        QueryBuilder named = QueryBuilder::table(QStringLiteral("contacts"));
        named.group([&search](QueryBuilder &group) {
            group.like(QStringLiteral("name"), search).orLike(QStringLiteral("business_name"), search);
        });
        customers = MatchedIds::upTo(named, MatchedCustomersLimit);
    }
    // Applied to both the page query and the count, so the total always describes the same set of
    // sales as the rows. It relies on the alias s in either query, and on c as well when a search
    // has no customer list.
    const auto narrow = [&](QueryBuilder &query) {
        if (!search.isEmpty())
            query.group([&search, &customers](QueryBuilder &group) {
                // The invoice number has to match the whole keyword, while customer names are
                // matched with LIKE.
                group.where(QStringLiteral("s.invoice_number"), search);
                if (customers) {
                    // An empty list means that no customer matched, so the invoice number alone
                    // decides. That differs from having no list at all, where the names are
                    // matched through the join.
                    if (!customers->isEmpty())
                        group.orWhereIn(QStringLiteral("s.customer_id"), *customers);
                } else
                    group.orLike(QStringLiteral("c.name"), search).orLike(QStringLiteral("c.business_name"), search);
            });
        if (!m_list.status.isNull() && m_list.status.isValid())
            query.where(QStringLiteral("s.status"), m_list.status);
        if (!m_list.customerId.isNull() && m_list.customerId.isValid())
            query.where(QStringLiteral("s.customer_id"), m_list.customerId);
        // SalePayment::checkout clears the method of a deferred sale instead of storing a word for
        // it, so this filter compares the column with an empty value.
        if (!m_list.paymentMethod.isNull() && m_list.paymentMethod.isValid()) {
            if (m_list.paymentMethod.toString() == PaymentMethods::Deferred)
                query.where(QStringLiteral("s.payment_method"), QStringLiteral("="), QVariant());
            else
                query.where(QStringLiteral("s.payment_method"), m_list.paymentMethod);
        }
        // Without a scoped branch no condition is added and the sales of every branch are listed.
        if (const std::optional<qint64> branch = m_session.branches().scopedBranchId()) {
            query.where(QStringLiteral("s.branch_id"), *branch);
            // The invoice number's and the customers' indexes find a keyword's few sales;
            // the branch's index would walk every sale of the branch for them.
            if (!search.isEmpty() && customers)
                query.withoutIndex(QStringLiteral("s.branch_id"));
        }
        // Both ends of the range are included.
        if (const std::optional<DateRange> range = dateRangeFilter(m_list.dateRange))
            query.where(QStringLiteral("s.invoice_date"), QStringLiteral(">="), range->from)
                .where(QStringLiteral("s.invoice_date"), QStringLiteral("<="), range->to);
    };
    QueryBuilder page = salesWithJoins();
    narrow(page);
    // Newest first by id. Pages count from 1, so page 3 with 10 rows a page skips 20. The cast
    // makes the multiplication 64-bit, so a high page number cannot overflow an int.
    page.orderByDesc(QStringLiteral("s.id")).limit(m_list.perPage).offset(qint64(m_list.page - 1) * m_list.perPage);
    // Each joined row is found by its id, so the joins never change how many sales there are:
    // the count reads the sales alone (and the customer only when a search names it).
    QueryBuilder counted = QueryBuilder::table(QStringLiteral("sales as s"));
    if (!search.isEmpty() && !customers)
        counted.leftJoin(QStringLiteral("contacts as c"), QStringLiteral("c.id"), QStringLiteral("="), QStringLiteral("s.customer_id"));
    narrow(counted);
    m_list.data = page.get();
    m_list.total = counted.count();
    // The zero-based position of the page's first row, which is 20 for page 3 with 10 rows a page.
    m_list.first = (m_list.page - 1) * m_list.perPage;
    emit listChanged();
}

void SaleRecords::prependSale(const SqlRow &sale)
{
    // Saves reading the page again after a checkout. The next paginate replaces these rows with
    // what the filters select.
    m_list.data.prepend(sale);
    ++m_list.tableKey;
    emit listChanged();
}

SqlRows SaleRecords::findWithJoins(const QVariant &saleId)
{
    // One stored sale with its customer's balance and mobile: the sales list (its rows read
    // again, its refund, its invoice message), the till (the sale just written, its refund,
    // its invoice message) and the message log's resend read it, nobody else.
    StoreRights::requireAny(StoreRights::saleReaders());
    // Gives one row, or none when the id matches no sale.
    return salesWithJoins().where(QStringLiteral("s.id"), saleId).limit(1).get();
}

SqlRows SaleRecords::recentSales(int limit, const QVariant &invoiceNumber)
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("sales as s"));
    query.leftJoin(QStringLiteral("contacts as c"), QStringLiteral("c.id"), QStringLiteral("="), QStringLiteral("s.customer_id"))
        .select(QStringLiteral("s.id"), QStringLiteral("s.invoice_number"), QStringLiteral("s.invoice_date"),
                QStringLiteral("s.grand_total"), QStringLiteral("s.payment_method"), QStringLiteral("s.status"),
                QStringLiteral("s.customer_id"), QStringLiteral("c.name AS customer_name"),
                QStringLiteral("c.business_name AS customer_business_name"));
    // A null or invalid number means no filter, so the latest sales are returned; otherwise only
    // those with exactly that invoice number. Either way `limit` caps the rows.
    if (!invoiceNumber.isNull() && invoiceNumber.isValid())
        query.where(QStringLiteral("s.invoice_number"), invoiceNumber);
    return query.orderByDesc(QStringLiteral("s.id")).limit(limit).get();
}

// Returns the sale's contracts keyed by sale_item_id, each as a map with its installment rows
// under "items". It takes two queries however many contracts there are.
QHash<qint64, QVariantMap> SaleRecords::loadInstallmentContracts(const QVariant &saleId)
{
    QHash<qint64, QVariantMap> bySaleItem;
    const SqlRows contracts =
        QueryBuilder::table(QStringLiteral("installment_contracts")).where(QStringLiteral("sale_id"), saleId).orderByAsc().get();
    // Most work is spared for a sale without contracts: the items query is not run.
    if (contracts.isEmpty())
        return bySaleItem;
    QVariantList ids;
    for (const SqlRow &contract : contracts)
        ids.append(contract.value(QStringLiteral("id")));
    // The rows arrive ordered by sort and then id, and appending keeps that order within each
    // contract.
    QHash<qint64, QVariantList> items;
    for (const SqlRow &item : QueryBuilder::table(QStringLiteral("installment_contract_items"))
                                  .whereIn(QStringLiteral("contract_id"), ids)
                                  .orderByAsc(QStringLiteral("sort"))
                                  .orderByAsc(QStringLiteral("id"))
                                  .get())
        items[item.toInt(QStringLiteral("contract_id"))].append(item.toMap());
    for (const SqlRow &contract : contracts) {
        QVariantMap map = contract.toMap();
        // A contract without rows gets an empty list, so the "items" key is present in every map.
        map.insert(QStringLiteral("items"), items.value(contract.toInt(QStringLiteral("id"))));
        // insert replaces an existing entry, so if two contracts name the same sale line, the one
        // read later is kept.
        bySaleItem.insert(contract.toInt(QStringLiteral("sale_item_id")), map);
    }
    return bySaleItem;
}

QList<QVariantMap> SaleRecords::findItems(const QVariant &saleId)
{
    // The unit name stored on the line comes first, then the pack's unit, then the product's. A
    // line with no stored name sold by a pack called Box shows Box, and one without a pack shows
    // the product's own unit. The tax rate follows the line's own tax_rate_id, not the product's
    // present one.
    const SqlRows rows =
        QueryBuilder::table(QStringLiteral("sale_items as si"))
            .leftJoin(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("si.product_id"))
            .leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
            .leftJoin(QStringLiteral("product_units as pu"), QStringLiteral("pu.id"), QStringLiteral("="),
                      QStringLiteral("si.product_unit_id"))
            .leftJoin(QStringLiteral("units as puu"), QStringLiteral("puu.id"), QStringLiteral("="), QStringLiteral("pu.unit_id"))
            .leftJoin(QStringLiteral("offers as o"), QStringLiteral("o.id"), QStringLiteral("="), QStringLiteral("si.offer_id"))
            .leftJoin(QStringLiteral("tax_rates as tr"), QStringLiteral("tr.id"), QStringLiteral("="), QStringLiteral("si.tax_rate_id"))
            .select(QStringLiteral("si.*"), QStringLiteral("p.name AS product_name"), QStringLiteral("p.sku AS product_sku"),
                    QStringLiteral("p.barcode AS product_barcode"), QStringLiteral("o.name AS offer_name"),
                    QStringLiteral("tr.rate AS tax_rate"),
                    QStringLiteral("COALESCE(si.unit_name, puu.short_name, puu.name, u.short_name, u.name) AS unit_short_name"),
                    QStringLiteral("COALESCE(si.unit_name, puu.name, u.name) AS unit_name"))
            .where(QStringLiteral("si.sale_id"), saleId)
            .orderByAsc(QStringLiteral("si.id"))
            .get();
    // Read once for the whole sale and matched to the lines in memory, instead of one query for
    // each line.
    const QHash<qint64, QVariantMap> contracts = loadInstallmentContracts(saleId);
    QList<QVariantMap> items;
    for (const SqlRow &row : rows) {
        QVariantMap item = row.toMap();
        const auto contract = contracts.constFind(row.toInt(QStringLiteral("id")));
        // The key is set on every line; an invalid QVariant marks a line without a contract.
        item.insert(QStringLiteral("installment_contract"), contract == contracts.constEnd() ? QVariant() : QVariant(*contract));
        items.append(item);
    }
    return items;
}
