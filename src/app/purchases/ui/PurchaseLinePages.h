#pragma once

#include <QObject>

class Paginator;
class PurchaseLinesModel;
class QTableView;

// The purchase form's lines in pages once there are more than 25 of them (25, 50 or 100 a
// page): the rows of other pages are hidden in the view, and the paginator shows only while
// there is more than one page's worth. New lines bring their page into view; removing lines
// never leaves the view on a page past the last line.
class PurchaseLinePages : public QObject
{
    Q_OBJECT

public:
    static constexpr int PagedFrom = 25;

    PurchaseLinePages(QTableView *view, PurchaseLinesModel *lines, Paginator *paginator, QObject *parent = nullptr);

    // Shows the page that holds `row`.
    void showRow(int row);
    int firstShown() const { return m_first; }
    int perPage() const { return m_perPage; }

private:
    void apply();

    QTableView *m_view;
    PurchaseLinesModel *m_lines;
    Paginator *m_paginator;
    int m_first = 0;
    int m_perPage = PagedFrom;
};
