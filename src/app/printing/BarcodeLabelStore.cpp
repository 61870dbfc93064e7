#include "app/printing/BarcodeLabelStore.h"

#include "app/printing/LabelRows.h"

namespace {

constexpr int MaxCount = 999;

} // namespace

BarcodeLabelStore::BarcodeLabelStore(QObject *parent) : QObject(parent) {}

int BarcodeLabelStore::totalLabels() const
{
    int total = 0;
    for (const LabelRow &row : m_items)
        total += row.qty;
    return total;
}

void BarcodeLabelStore::searchProducts(const QString &text)
{
    m_search = text;
    m_results.clear();
    m_productOffset = 0;
    m_unitOffset = 0;
    m_productsDone = false;
    m_unitsDone = false;
    m_hasMore = false;
    m_searched = false;
    fetchPage();
}

void BarcodeLabelStore::loadMore()
{
    if (m_loading || !m_hasMore)
        return;
    fetchPage();
}

void BarcodeLabelStore::fetchPage()
{
    const QString term = m_search.trimmed();
    const int request = ++m_requestId;
    m_loading = true;
    QList<LabelRow> products;
    if (!m_productsDone) {
        products = labelrows::searchProducts(term, m_productOffset, PAGE_SIZE);
        if (products.size() < PAGE_SIZE)
            m_productsDone = true;
    }
    QList<LabelRow> units;
    if (m_productsDone && products.size() < PAGE_SIZE && !m_unitsDone) {
        const int missing = PAGE_SIZE - int(products.size());
        units = labelrows::searchUnits(term, m_unitOffset, missing);
        if (units.size() < missing)
            m_unitsDone = true;
    }
    // A newer search started while this page was read: its page is the one that counts.
    if (request != m_requestId)
        return;
    m_productOffset += products.size();
    m_unitOffset += units.size();
    m_hasMore = !m_productsDone || !m_unitsDone;
    m_results.append(products);
    m_results.append(units);
    m_searched = true;
    m_loading = false;
    emit resultsChanged();
}

void BarcodeLabelStore::add(const LabelRow &row, int count)
{
    for (LabelRow &item : m_items) {
        if (item.key == row.key) {
            item.qty = std::min(MaxCount, item.qty + std::max(1, count));
            emit itemsChanged();
            return;
        }
    }
    LabelRow item = row;
    item.qty = std::clamp(count, 1, MaxCount);
    m_items.append(item);
    emit itemsChanged();
}

void BarcodeLabelStore::addAllResults()
{
    for (const LabelRow &row : m_results)
        add(row, 1);
}

void BarcodeLabelStore::setCount(const QString &key, int count)
{
    for (LabelRow &item : m_items) {
        if (item.key == key) {
            item.qty = std::clamp(count, 1, MaxCount);
            emit itemsChanged();
            return;
        }
    }
}

void BarcodeLabelStore::remove(const QString &key)
{
    const qsizetype removed = m_items.removeIf([&key](const LabelRow &row) { return row.key == key; });
    if (removed)
        emit itemsChanged();
}

void BarcodeLabelStore::clear()
{
    m_items.clear();
    emit itemsChanged();
}

void BarcodeLabelStore::reset()
{
    m_search.clear();
    m_results.clear();
    m_items.clear();
    m_searched = false;
    m_loading = false;
    m_hasMore = false;
    m_productOffset = 0;
    m_unitOffset = 0;
    m_productsDone = false;
    m_unitsDone = false;
    ++m_requestId;
    emit resultsChanged();
    emit itemsChanged();
}
