/*
 * Builds a popup card that callers fill through column() and then place with showUnder().
 */
#include "app/shell/ui/layout/Popover.h"

#include "app/shell/ui/layout/ShellStyle.h"

#include <QVBoxLayout>

Popover::Popover(QWidget *owner, int minimumWidth)
    : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("popover"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(ShellStyle::sheet());
    setMinimumWidth(minimumWidth);
    m_column->setContentsMargins(8, 10, 8, 8);
    m_column->setSpacing(2);
}

void Popover::showUnder(QWidget *anchor)
{
    // The width is needed below, so the content must be complete by now. Left to right, a 240 px
    // card under a 40 px anchor starts 200 px left of it.
    adjustSize();
    const bool rtl = anchor->layoutDirection() == Qt::RightToLeft;
    QPoint corner = anchor->mapToGlobal(QPoint(rtl ? 0 : anchor->width(), anchor->height() + 6));
    if (!rtl)
        corner.rx() -= width();
    move(corner);
    show();
}
