#pragma once

#include "app/printing/LabelRow.h"

#include <QList>
#include <QObject>
#include <QString>

// The barcode labels page's state: the search over products and product units that have a
// barcode, 30 rows a page (products first, then units), and the chosen rows with their counts.
class BarcodeLabelStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int PAGE_SIZE = 30;

    explicit BarcodeLabelStore(QObject *parent = nullptr);

    const QString &search() const { return m_search; }
    const QList<LabelRow> &results() const { return m_results; }
    const QList<LabelRow> &items() const { return m_items; }
    bool searched() const { return m_searched; }
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    int totalLabels() const;

    // A new search from its first page.
    void searchProducts(const QString &text);
    // The next page, unless one is loading or nothing is left.
    void loadMore();
    void fetchPage();

    // Adds `count` labels of the row (an existing key adds to its count).
    void add(const LabelRow &row, int count = 1);
    // Each result once.
    void addAllResults();
    void setCount(const QString &key, int count);
    void remove(const QString &key);
    void clear();
    void reset();

signals:
    void resultsChanged();
    void itemsChanged();

private:
    QString m_search;
    QList<LabelRow> m_results;
    QList<LabelRow> m_items;
    bool m_searched = false;
    bool m_loading = false;
    bool m_hasMore = false;
    qint64 m_productOffset = 0;
    qint64 m_unitOffset = 0;
    bool m_productsDone = false;
    bool m_unitsDone = false;
    int m_requestId = 0;
};
