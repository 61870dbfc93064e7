/*
 * Calls an arrange function when the window around a widget turns small or wide, and answers the
 * same question once for dialogs and forms. Each follower is a child of its widget and is deleted
 * with it. Events of the widget and its window lead to check, which calls m_arrange only when the
 * answer differs from the one kept in m_small.
 */
#include "app/shell/ui/SmallViewport.h"

#include "app/rules/Formatting.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QWidget>

SmallViewport::SmallViewport(QWidget *widget, std::function<void(bool small)> arrange)
    : QObject(widget), m_widget(widget), m_arrange(std::move(arrange))
{
    widget->installEventFilter(this);
}

void SmallViewport::follow(QWidget *widget, std::function<void(bool small)> arrange)
{
    (new SmallViewport(widget, std::move(arrange)))->check();
}

void SmallViewport::stackOnPhone(QWidget *owner, QBoxLayout *row)
{
    // The layout is held as a bare pointer, so it has to live as long as the owner.
    follow(owner, [row](bool small) { row->setDirection(small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight); });
}

bool SmallViewport::isSmall(const QWidget *anchor)
{
    // A window not yet shown has no screen's width to tell.
    return anchor && anchor->window()->isVisible() && isMobileViewport(anchor->window()->width());
}

int SmallViewport::dialogWidth(const QWidget *anchor, int wide)
{
    constexpr int FrameRoom = 24;
    // In a phone window 390 wide this gives 366, whatever the wide width is.
    return isSmall(anchor) ? anchor->window()->width() - FrameRoom : wide;
}

void SmallViewport::pair(QGridLayout *grid, int &row, QWidget *first, QWidget *second, bool small)
{
    // Stacked, each field spans both columns and row moves on by two, from 3 to 5; side by side it
    // moves by one.
    if (small) {
        grid->addWidget(first, row++, 0, 1, 2);
        grid->addWidget(second, row++, 0, 1, 2);
        return;
    }
    grid->addWidget(first, row, 0);
    grid->addWidget(second, row++, 1);
}

void SmallViewport::check()
{
    QWidget *window = m_widget->window();
    if (window != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        if (window != m_widget)
            window->installEventFilter(this);
    }
    // Not yet in a window of its own: nothing to tell.
    if (window == m_widget && !m_widget->isWindow())
        return;
    const int small = isMobileViewport(window->width()) ? 1 : 0;
    if (small == m_small)
        return;
    // Starting from -1, the first answer differs either way, so the first look always arranges.
    m_small = small;
    m_arrange(small == 1);
}

bool SmallViewport::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == m_widget && (type == QEvent::Show || type == QEvent::ParentChange))
        || (watched == m_window && watched != m_widget && type == QEvent::Resize))
        check();
    return QObject::eventFilter(watched, event);
}
