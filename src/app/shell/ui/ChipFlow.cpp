/*
 * Places chips left to right, or mirrored, and starts a new row when one is full. A single
 * routine, arrange, both measures and places, so the height promised to the parent layout matches
 * the rows drawn.
 */
#include "app/shell/ui/ChipFlow.h"

#include <QResizeEvent>

ChipFlow::ChipFlow(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipFlow::addChip(QWidget *chip)
{
    chip->setParent(this);
    m_chips.append(chip);
    // Setting a parent hides a widget, so it must be shown again.
    chip->show();
    updateGeometry();
    arrange(width(), true);
}

void ChipFlow::clearChips()
{
    // A chip's own button may be what asked for the clearing: it goes after its signal.
    for (QWidget *chip : std::as_const(m_chips)) {
        // Hidden at once, because the deletion waits for the event loop.
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    updateGeometry();
}

int ChipFlow::arrange(int width, bool apply) const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QWidget *chip : m_chips) {
        const QSize hint = chip->sizeHint().boundedTo(QSize(qMax(40, width), 1000));
        // At width 260, chips of 100, 90 and 80 start at 0, 106 and 202; 202 + 80 passes 260, so
        // the third wraps. The x > 0 test keeps an overwide chip from leaving an empty row above
        // it.
        if (x > 0 && x + hint.width() > width) {
            x = 0;
            y += rowHeight + Gap;
            rowHeight = 0;
        }
        if (apply)
            chip->setGeometry(rtl ? width - x - hint.width() : x, y, hint.width(), hint.height());
        x += hint.width() + Gap;
        rowHeight = qMax(rowHeight, hint.height());
    }
    return m_chips.isEmpty() ? 0 : y + rowHeight;
}

int ChipFlow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize ChipFlow::sizeHint() const
{
    return {260, heightForWidth(width() > 0 ? width() : 260)};
}

QSize ChipFlow::minimumSizeHint() const
{
    return {40, heightForWidth(width() > 0 ? width() : 260)};
}

void ChipFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width(), true);
}
