#pragma once

#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

// First, previous, up to five page numbers, next and last, the page-size choice (10, 20,
// 50, 100) and "Showing {first} to {last} of {total}". It reports the first row index and
// the page size the user chose.
class Paginator : public QWidget
{
    Q_OBJECT

public:
    explicit Paginator(QWidget *parent = nullptr);

    void setState(qint64 first, qint64 perPage, qint64 total);
    qint64 first() const { return m_first; }
    qint64 perPage() const { return m_perPage; }
    qint64 pageCount() const;
    // Goes to a page (1-based) as a click would.
    void goToPage(qint64 page);
    void choosePerPage(qint64 perPage);
    QComboBox *sizeBox() const { return m_size; }
    // The page sizes offered instead of the lists' own (a form's lines page by 25, 50, 100).
    void setPageSizes(const QList<int> &sizes);

    static const QList<int> &pageSizes();

signals:
    void pageRequested(qint64 first, qint64 perPage);

private:
    void rebuild();
    QToolButton *navButton(const QString &icon, const QString &name);

    qint64 m_first = 0;
    qint64 m_perPage = 10;
    qint64 m_total = 0;
    bool m_small = false;
    QToolButton *m_firstButton;
    QToolButton *m_prevButton;
    QToolButton *m_nextButton;
    QToolButton *m_lastButton;
    QHBoxLayout *m_pages;
    QComboBox *m_size;
    QLabel *m_summary;
};
