#pragma once

#include "app/pos/TillGridFilter.h"
#include "app/pos/TillProduct.h"
#include "host/sql/SqlRow.h"

#include <QHash>
#include <QList>
#include <QFutureWatcherBase>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <stop_token>

class PageSession;

// The till's product list and the lists its header fields offer, loaded when the till opens;
// a sale re-reads the rows it changed. The grid shows the filtered rows a page of 60 at a
// time; a change of the search or a filter goes back to the first page. Read only.
class TillProductStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int PAGE_SIZE = 60;
    // Up to this many listed products, opening the till reads the whole list at once.
    static constexpr int INLINE_LOAD_LIMIT = 2'000;

    TillProductStore(PageSession &session, QObject *parent = nullptr);
    ~TillProductStore() override;

    // Active top-level products available in the active branch, by name, with their stock,
    // variant and offer figures, read now. Keeps the filter.
    void loadProducts();
    // Opening the till: the whole list now, or for a catalogue above the inline limit, the
    // first tiles now and the whole list from a worker (`loadingAll` until it arrives).
    void openProducts();
    bool loadingAll() const { return m_loadingAll; }
    // Leaving the till: a whole-list read still running is dropped.
    void stopLoading();
    // Re-reads these products' rows in place; rows no longer listed go, new ones are added.
    void refreshProducts(const QList<qint64> &ids);
    // The rows a completed sale changed (its stock movements, their parents and combos).
    void refreshAfterSale(qint64 saleId);
    // Tests: the catalogue size above which opening reads in the background.
    static void setInlineLoadLimit(int products);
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
    void loadingChanged(bool loading);

private:
    void refilter();
    void adopt(QList<TillProduct> products, bool keepShown);
    // Frees a large list that was replaced on a worker, a small one here.
    static void dropInBackground(QList<TillProduct> &&replaced);
    void applyImages();
    bool replaceInPlace(const QList<qint64> &ids, const QList<TillProduct> &fresh);
    QList<TillProduct> merged(const QList<qint64> &ids, const QList<TillProduct> &fresh) const;
    void loadWholeListInBackground();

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
    bool m_loadingAll = false;
    std::stop_source m_stop;
    QPointer<QFutureWatcherBase> m_worker; // the whole-list read in flight, if any
    QSet<qint64> m_changedWhileLoading;
};
