#pragma once

#include "app/data/QueryBuilder.h"
#include "host/sql/CheckedMap.h"

#include <QObject>
#include <QVariantMap>

#include <optional>

// The state and queries of one entity's list page: the current page of rows, the keyword,
// the filters, and the writes of its create/edit dialog. One subclass (or one configured
// instance) per entity; the DataTable and DialogForm of the kit work against this contract.
//
// The common filters are "is_active" (null, 1 or 0) and "date_range" (null or a list of one
// or two QDate, the second possibly null) on `dateColumn`; subclasses add their own filters
// and scope (the active branch, the contact type) by overriding applyScope/applyFilters.
class ListStore : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString table;                          // "products" or "products as p"
        QStringList searchColumns{QStringLiteral("name")};
        QString nameColumn = QStringLiteral("name");
        QString idColumn = QStringLiteral("id");
        QString dateColumn = QStringLiteral("created_at");
        QString activeColumn = QStringLiteral("is_active");
        bool hasSearch = true;
        bool hasCodeSearch = false;
        // The right that shows the list (its page's menu right, "products.list"): paging
        // needs it. Pickers (listActive) serve other screens and keep those screens' rights.
        QString listRight;
    };

    struct TableData
    {
        qint64 page = 1;
        qint64 first = 0;
        qint64 perPage = 10;
        std::optional<qint64> total;
        SqlRows data;
    };

    explicit ListStore(Options options, QObject *parent = nullptr);

    const Options &options() const { return m_options; }

    // Raised after an insert or a delete: the table rebuilds.
    int tableKey() const { return m_tableKey; }
    qint64 page() const { return m_page; }
    void setPage(qint64 page) { m_page = qMax<qint64>(1, page); }
    qint64 first() const { return m_first; }
    void setFirst(qint64 first) { m_first = qMax<qint64>(0, first); }
    qint64 perPage() const { return m_perPage; }
    void setPerPage(qint64 perPage) { m_perPage = qBound<qint64>(1, perPage, qint64(1000)); }
    std::optional<qint64> total() const { return m_total; }
    const SqlRows &data() const { return m_data; }
    TableData tableData() const { return {m_page, m_first, m_perPage, m_total, m_data}; }

    bool hasSearch() const { return m_options.hasSearch; }
    bool hasCodeSearch() const { return m_options.hasCodeSearch; }
    // Null while no keyword is set.
    QString search() const { return m_search; }
    void setSearch(const QString &search);

    QVariantMap filters() const { return m_filters; }
    QVariant filter(const QString &name) const { return m_filters.value(name); }
    // Emits filtersChanged only when the value really changes.
    void setFilter(const QString &name, const QVariant &value);

    // page 1, first 0, perPage 10.
    void resetTableData();
    // The keyword and every filter back to null; a store whose filter outlives a visit keeps it.
    virtual void resetFilters();

    // Loads the page `page` of `perPage` rows with the total, after checking the list's
    // right (FORBIDDEN without it). Throws on a database failure and leaves the previous
    // rows in place.
    void paginate();
    // Updates the row of `id` (stamping updated_at) or inserts a new one (created_at =
    // updated_at), keeps `data` in step and returns the row's id. Virtual so that the kit's
    // dialogs and delete action reach a store's own rights and rules.
    virtual qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt);
    // Subclasses whose rows others refer to clear or refuse those references first.
    virtual void destroy(const QVariant &id);
    // True when no row in the entity's scope has `field` equal to `value`, leaving out the
    // row whose `idField` holds `idValue` (the record being edited) when both are given.
    virtual bool isUnique(const QString &field, const QVariant &value, const QString &idField = {},
                          const QVariant &idValue = {}) const;
    // The active rows ordered by name, for pickers.
    SqlRows listActive() const;


signals:
    void dataChanged();
    void filtersChanged();
    void searchChanged();
    void tableKeyChanged(int key);

protected:
    // What paginate loads once the right has passed; stores with their own paging override it.
    virtual void loadPage();
    // For stores whose list right follows what they show (users or representatives).
    void setListRight(const QString &right) { m_options.listRight = right; }
    // The table with its joins and select list; the default reads every column.
    virtual QueryBuilder baseQuery() const;
    // The rows this list may see at all (the active branch, a contact type...): applies to
    // paging, uniqueness and pickers.
    virtual void applyScope(QueryBuilder &query) const { Q_UNUSED(query); }
    // The keyword, is_active and date_range; extend for an entity's own filters.
    virtual void applyFilters(QueryBuilder &query) const;
    // The keyword's condition (applyFilters calls it for a keyword that is not blank): any of
    // the search columns contains it.
    virtual void applySearch(QueryBuilder &query, const QString &keyword) const;
    virtual void applyOrder(QueryBuilder &query) const;
    // The columns written from a form record; the default writes every entry.
    virtual SqlRecord toRecord(const CheckedMap &form, bool creating) const;
    // The table written by createOrUpdate/destroy (the first word of Options::table).
    QString writeTable() const;
    QString column(const QString &name) const;
    // For stores whose writes keep the page's rows in step themselves (a row refreshed in
    // place, a new row put first) instead of reloading the page.
    SqlRows &rows() { return m_data; }
    void setTotal(std::optional<qint64> total) { m_total = total; }
    // Raises tableKey and tells the table.
    void bumpTableKey();
    // resetFilters, leaving the named filters as they are.
    void resetFiltersExcept(const QStringList &kept);
    // Reads the row of `id` again into `data` (after a write of its own).
    void replaceCachedRow(const QVariant &id);
    // Drops the row of `id` from `data` and the total after the row was deleted elsewhere.
    void forgetRow(const QVariant &id);

private:

    Options m_options;
    int m_tableKey = 0;
    qint64 m_page = 1;
    qint64 m_first = 0;
    qint64 m_perPage = 10;
    std::optional<qint64> m_total;
    SqlRows m_data;
    QString m_search;
    QVariantMap m_filters;
};
