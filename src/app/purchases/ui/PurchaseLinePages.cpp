/*
 * Keeps a first row and a page size and hides the table rows outside that window, while the model
 * holds all lines. Page requests, inserted or removed rows and resets all end in apply, which
 * corrects the first row before it hides rows and updates the paginator.
 */
#include "app/purchases/ui/PurchaseLinePages.h"

#include "app/purchases/ui/PurchaseLinesModel.h"
#include "app/shell/ui/Paginator.h"

#include <QTableView>

#include <algorithm>

PurchaseLinePages::PurchaseLinePages(QTableView *view, PurchaseLinesModel *lines, Paginator *paginator, QObject *parent)
    : QObject(parent), m_view(view), m_lines(lines), m_paginator(paginator)
{
    m_paginator->setPageSizes({PagedFrom, 50, 100});
    connect(m_paginator, &Paginator::pageRequested, this, [this](qint64 first, qint64 perPage) {
        m_first = int(first);
        m_perPage = int(perPage);
        apply();
    });
    connect(m_lines, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) { showRow(first); });
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, &PurchaseLinePages::apply);
    connect(m_lines, &QAbstractItemModel::modelReset, this, &PurchaseLinePages::apply);
    apply();
}

void PurchaseLinePages::showRow(int row)
{
    // Integer division rounds down to the start of a page: row 57 at 25 a page gives 2 × 25 = 50.
    if (row >= 0)
        m_first = (row / m_perPage) * m_perPage;
    // Comes before scrollTo, which cannot bring a row into view while it is hidden.
    apply();
    if (row >= 0 && row < m_lines->rowCount())
        m_view->scrollTo(m_lines->index(row, 0));
}

void PurchaseLinePages::apply()
{
    // With 50 lines left and the first row at 50, the loop below steps back to 25.
    const int total = m_lines->rowCount();
    const bool paged = total > PagedFrom;
    if (!paged)
        m_first = 0;
    // A page past the last line (lines were removed) goes back to the last page.
    while (m_first > 0 && m_first >= total)
        m_first -= m_perPage;
    m_first = std::max(0, m_first);
    for (int row = 0; row < total; ++row)
        m_view->setRowHidden(row, paged && (row < m_first || row >= m_first + m_perPage));
    m_paginator->setState(m_first, m_perPage, total);
    m_paginator->setVisible(paged);
}
