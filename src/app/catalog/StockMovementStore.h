#pragma once

#include "app/catalog/StockMovementForm.h"
#include "app/shell/ListStore.h"

#include <QHash>

#include <optional>

class PageSession;

// The stock ledger of the active branch (every branch while `allow_branches` is off):
// every row, document rows included, with its product's name, SKU and unit. Records manual
// stock-in and stock-out entries with a first-in-first-out unit cost worked out when they
// are saved, and edits or deletes rows. Filters: product_id, type, date_range (on
// occurred_at).
class StockMovementStore : public ListStore
{
    Q_OBJECT
public:
    static constexpr int NotesMaxLength = 500;

    StockMovementStore(PageSession &session, QObject *parent = nullptr);

    // Saves a manual entry: `movement` is the row being edited, or none for a new one. The
    // unit cost is worked out for a new entry and for an edit that changes the product or
    // the direction; an edit of quantity, dates or texts keeps the stored cost. Needs
    // stock_movements.create / stock_movements.edit.
    void createOrUpdate(const StockMovementForm &form, const std::optional<SqlRow> &movement = std::nullopt);
    // Needs stock_movements.delete.
    void destroy(const QVariant &id) override;
    // The row with the list's joins, or an empty row.
    SqlRow findWithJoins(const QVariant &id) const;

    // Whether a document (a sale, a purchase, a return, opening stock) wrote the row:
    // changing it changes stock without touching that document.
    static bool writtenByDocument(const SqlRow &movement);

protected:
    void loadPage() override;
    QueryBuilder baseQuery() const override;
    void applyScope(QueryBuilder &query) const override;
    void applySearch(QueryBuilder &query, const QString &keyword) const override;
    void applyFilters(QueryBuilder &query) const override;
    void applyOrder(QueryBuilder &query) const override;

private:
    // The filters, the direction taken as `type` (none: either).
    void applyFilters(QueryBuilder &query, const QVariant &type) const;
    // A manual entry goes through the form above (its rules and the ledger writer), never
    // as a bare record.
    using ListStore::createOrUpdate;

    // Beyond this many products matching a keyword, the search matches through the join.
    static constexpr int MatchedProductsLimit = 5000;

    void requirePermission(const char *permission) const;
    bool tracksExpiry(qint64 productId) const;
    double unitCostFor(qint64 productId, const QString &type, double quantity, const QVariant &branch) const;

    // The count of the ledger's rows the branch and the filters match, kept while nothing it
    // depends on changes.
    qint64 countOf();
    // The ledger's rows the branch and the filters match, their direction taken as `type`
    // (none: either).
    QueryBuilder ledgerOf(const QVariant &type) const;
    // The branch and the filters, the direction taken as `type`.
    QString countKey(const QVariant &type) const;

    // Counts taken since the ledger last changed, by countKey.
    struct CountsKept
    {
        QVariant newest;   // the ledger's newest id then
        int tableKey = 0;
        QHash<QString, qint64> totals;
    };
    static constexpr int KeptCountsLimit = 64;

    PageSession &m_session;
    std::optional<CountsKept> m_counted;
    // While a page is read: the products the keyword matches, when few enough to name.
    std::optional<QVariantList> m_matchedProducts;
};
