/*
 * Turns a row offset, a page size and a row total into page buttons, arrows and a summary line.
 * m_first is a zero-based row, while page numbers count from 1, and the current page is derived
 * from m_first and m_perPage. State changes end in rebuild(), which redraws the controls from
 * those fields. goToPage() and choosePerPage() then emit pageRequested; setState() does not, so a
 * listener can load the rows and report back through it without causing a loop.
 */
#include "app/shell/ui/Paginator.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/UiTheme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

const QList<int> &Paginator::pageSizes()
{
    static const QList<int> sizes{10, 20, 50, 100};
    return sizes;
}

Paginator::Paginator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paginator"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 6, 4, 2);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    column->addLayout(row);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("paginatorSummary"));
    row->addWidget(m_summary);
    row->addStretch();
    m_firstButton = navButton(QStringLiteral("chevrons-left"), QStringLiteral("pageFirst"));
    m_prevButton = navButton(QStringLiteral("chevron-left"), QStringLiteral("pagePrevious"));
    row->addWidget(m_firstButton);
    row->addWidget(m_prevButton);
    m_pages = new QHBoxLayout;
    m_pages->setSpacing(4);
    row->addLayout(m_pages);
    m_nextButton = navButton(QStringLiteral("chevron-right"), QStringLiteral("pageNext"));
    m_lastButton = navButton(QStringLiteral("chevrons-right"), QStringLiteral("pageLast"));
    row->addWidget(m_nextButton);
    row->addWidget(m_lastButton);
    row->addSpacing(10);
    m_size = new QComboBox;
    m_size->setObjectName(QStringLiteral("pageSize"));
    m_size->setFixedWidth(84);
    for (int size : pageSizes())
        m_size->addItem(QString::number(size), size);
    row->addWidget(m_size);

    // On a phone the summary has a line of its own, and three page numbers and the arrows
    // to the next and previous pages fit beside the page size.
    SmallViewport::follow(this, [this, column, row](bool small) {
        m_small = small;
        // The summary may sit in either layout, so it is removed from both before it is inserted
        // again; a widget must not be held by two layouts.
        row->removeWidget(m_summary);
        column->removeWidget(m_summary);
        if (small)
            column->insertWidget(0, m_summary);
        else
            row->insertWidget(0, m_summary);
        m_firstButton->setVisible(!small);
        m_lastButton->setVisible(!small);
        // The count of page numbers depends on m_small.
        rebuild();
    });

    connect(m_firstButton, &QToolButton::clicked, this, [this] { goToPage(1); });
    // The zero-based index of the current page equals the 1-based number of the page before it.
    // With m_first 40 and 20 per page the index is 2: the current page is 3, the previous 2, and
    // the next 2 + 2 = 4.
    connect(m_prevButton, &QToolButton::clicked, this, [this] { goToPage(m_first / m_perPage); });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { goToPage(m_first / m_perPage + 2); });
    connect(m_lastButton, &QToolButton::clicked, this, [this] { goToPage(pageCount()); });
    // activated fires for the user's choice only, so the setCurrentIndex() in rebuild() does not
    // come back here.
    connect(m_size, &QComboBox::activated, this, [this](int index) { choosePerPage(m_size->itemData(index).toLongLong()); });
    rebuild();
}

// The direction is read once, when the button is made. The object name keeps its meaning in both
// directions; only the icon is swapped.
QToolButton *Paginator::navButton(const QString &icon, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setProperty("pageButton", true);
    // Arrows point the reading way: mirrored in right-to-left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QString shown = icon;
    if (rtl)
        shown = icon.contains(QLatin1String("left")) ? QString(icon).replace("left", "right") : QString(icon).replace("right", "left");
    button->setIcon(KitIcons::icon(shown, UiTheme::colors().muted, 14));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Rounds up: 41 rows at 20 per page give (41 + 19) / 20 = 3. An empty list still has one page.
qint64 Paginator::pageCount() const
{
    return qMax<qint64>(1, (m_total + m_perPage - 1) / m_perPage);
}

// A page size below 1 is raised to 1, because m_perPage is a divisor throughout the class.
void Paginator::setState(qint64 first, qint64 perPage, qint64 total)
{
    m_first = qMax<qint64>(0, first);
    m_perPage = qMax<qint64>(1, perPage);
    m_total = qMax<qint64>(0, total);
    rebuild();
}

// An empty list is ignored. If the current page size is not offered, the first of the new sizes
// replaces it without pageRequested, so the caller has to read perPage() afterwards.
void Paginator::setPageSizes(const QList<int> &sizes)
{
    if (sizes.isEmpty())
        return;
    m_size->clear();
    for (int size : sizes)
        m_size->addItem(QString::number(size), size);
    if (!sizes.contains(int(m_perPage)))
        m_perPage = sizes.first();
    rebuild();
}

// Out-of-range pages are pulled to the nearest end, and a move to the offset already shown emits
// nothing.
void Paginator::goToPage(qint64 page)
{
    page = qBound<qint64>(1, page, pageCount());
    const qint64 first = (page - 1) * m_perPage;
    if (first == m_first)
        return;
    m_first = first;
    // The controls are updated before the signal, so whatever a listener sets through setState()
    // is what remains on display.
    rebuild();
    emit pageRequested(m_first, m_perPage);
}

// With m_first 120, a change from 20 to 50 per page gives 120 / 50 * 50 = 100, the page whose rows
// 100 to 149 include row 120. Zero, negative and unchanged sizes are ignored.
void Paginator::choosePerPage(qint64 perPage)
{
    if (perPage <= 0 || perPage == m_perPage)
        return;
    // Keeps the page that holds the first row shown.
    m_first = (m_first / perPage) * perPage;
    m_perPage = perPage;
    rebuild();
    emit pageRequested(m_first, m_perPage);
}

void Paginator::rebuild()
{
    const qint64 page = m_first / m_perPage + 1;
    const qint64 pages = pageCount();
    while (QLayoutItem *item = m_pages->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const qint64 shown = m_small ? 3 : 5;
    // Centres the window on the current page and shifts it at the ends. Of 12 pages with 5 shown,
    // page 7 gives 5 to 9 and page 12 gives 8 to 12. With 3 pages the upper bound is held at 1,
    // giving 1 to 3.
    const qint64 start = qBound<qint64>(1, page - shown / 2, qMax<qint64>(1, pages - shown + 1));
    const qint64 end = qMin(pages, start + shown - 1);
    for (qint64 number = start; number <= end; ++number) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("page_%1").arg(number));
        button->setProperty("pageButton", true);
        button->setProperty("current", number == page);
        button->setText(QString::number(number));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, number] { goToPage(number); });
        m_pages->addWidget(button);
        button->show(); // at once, not at the next event loop turn
    }
    m_firstButton->setEnabled(page > 1);
    m_prevButton->setEnabled(page > 1);
    m_nextButton->setEnabled(page < pages);
    m_lastButton->setEnabled(page < pages);
    // A page size that is not among the choices leaves the box as it was.
    const int sizeIndex = m_size->findData(int(m_perPage));
    if (sizeIndex >= 0)
        m_size->setCurrentIndex(sizeIndex);
    // The final page may be short: 41 rows at 20 per page, from offset 40, read "41 to 41 of 41".
    const qint64 last = qMin(m_total, m_first + m_perPage);
    m_summary->setText(m_total == 0 ? QString()
                                    : t("Showing {first} to {last} of {total}",
                                        {{"first", m_first + 1}, {"last", last}, {"total", m_total}}));
    // The summary and the page buttons change size with every page: lay them out now rather
    // than at the next event loop turn, so a frame drawn right after a load is not clipped.
    layout()->activate();
}
