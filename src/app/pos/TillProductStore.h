#pragma once

#include "app/pos/TillGridFilter.h"
#include "app/pos/TillProduct.h"
#include "host/sql/SqlRow.h"

#include <QHash>
#include <QList>
#include <QObject>

class PageSession;

// The till's product list and the lists its header fields offer, loaded when the till opens
// and after every sale. The grid shows the filtered rows a page of 60 at a time; a change of
// the search or a filter goes back to the first page. Read only.
class TillProductStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int PAGE_SIZE = 60;

    TillProductStore(PageSession &session, QObject *parent = nullptr);

    // Active top-level products available in the active branch, by name, with their stock,
    // variant and offer figures. Keeps the filter.
    void loadProducts();
    // The images of the listed products, kept apart from the rows' load.
    void loadProductImages();
    // Categories, brands, warranties, active tax rates, delivery agents, marketers, tables.
    void loadLists();

    const QList<TillProduct> &products() const { return m_products; }
    const TillProduct *product(qint64 id) const;

    const TillGridFilter &filter() const { return m_filter; }
    void setFilter(const TillGridFilter &filter);
    void setSearch(const QString &text);
    void clearFilter();

    // Indexes into products() that pass the filter, in order.
    const QList<int> &filtered() const { return m_filtered; }
    // How many of them the grid shows now.
    int shownCount() const { return std::min<int>(m_shown, int(m_filtered.size())); }
    // Adds the next page; false when everything is shown.
    bool showMore();

    const SqlRows &categories() const { return m_categories; }
    const SqlRows &brands() const { return m_brands; }
    const SqlRows &warranties() const { return m_warranties; }
    const SqlRows &taxRates() const { return m_taxRates; }
    const SqlRows &deliveries() const { return m_deliveries; }
    const SqlRows &marketers() const { return m_marketers; }
    const SqlRows &tables() const { return m_tables; }

signals:
    void productsChanged();
    void filterChanged();
    void imagesChanged();
    void listsChanged();

private:
    void refilter();

    PageSession &m_session;
    QList<TillProduct> m_products;
    QHash<qint64, int> m_indexById;
    QHash<qint64, QString> m_images;
    TillGridFilter m_filter;
    QList<int> m_filtered;
    int m_shown = PAGE_SIZE;
    SqlRows m_categories;
    SqlRows m_brands;
    SqlRows m_warranties;
    SqlRows m_taxRates;
    SqlRows m_deliveries;
    SqlRows m_marketers;
    SqlRows m_tables;
};
