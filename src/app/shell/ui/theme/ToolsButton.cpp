/*
 * Keeps a round button floating over its parent window and opens the tools drawer from it.
 * Placement tries the bottom corner on the end side, then the other one, then climbs. It is worked
 * out again when the window resizes, the bottom inset or screen class changes, or a followed
 * widget or one of its ancestors moves, resizes, shows or hides. An event filter on those widgets
 * feeds this, with their events gathered into one deferred placement. The drawer is created on
 * first opening and shares the button's store and reload callback.
 */
#include "app/shell/ui/theme/ToolsButton.h"

#include "app/i18n/Translator.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/theme/ToolsDrawer.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ToolsButton::ToolsButton(QWidget *window, ToolStore &tool, std::function<void()> reloadKeepingRoute)
    : QToolButton(window), m_tool(tool), m_reload(std::move(reloadKeepingRoute))
{
    setObjectName(QStringLiteral("toolsButton"));
    setToolTip(t("Toolbar"));
    setAccessibleName(t("Toolbar"));
    setCursor(Qt::PointingHandCursor);
    // Must come before place(), which works with the button's own width and height.
    setFixedSize(Diameter, Diameter);
    m_spin.setInterval(40);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // Four degrees each 40 ms is a full turn in 3.6 seconds; the modulo keeps the angle below
        // 360.
        m_angle = std::fmod(m_angle + 4.0, 360.0);
        update();
    });
    m_spin.start();
    connect(this, &QToolButton::clicked, this, &ToolsButton::openDrawer);
    window->installEventFilter(this);
    // Its margins follow the screen's size class.
    connect(&tool, &ToolStore::screenChanged, this, &ToolsButton::placeSoon);
    place();
    raise();
}

ToolsButton::~ToolsButton()
{
    // The drawer is the window's child and uses the same store: it goes with the button.
    delete m_drawer;
}

// 8 + 52 + 6 = 66 pixels on a small screen, 22 + 52 + 6 = 80 on a wide one.
int ToolsButton::clearance(bool smallScreen)
{
    constexpr int gap = 6;
    return (smallScreen ? SmallScreenMargin : Margin) + Diameter + gap;
}

ToolsDrawer *ToolsButton::openDrawer()
{
    if (!m_drawer)
        m_drawer = new ToolsDrawer(parentWidget(), m_tool, m_reload);
    // A drawer created just now has not heard of an earlier setReducedMotion(), so the setting is
    // passed on at each opening.
    m_drawer->setReducedMotion(m_reducedMotion);
    m_drawer->open();
    return m_drawer;
}

void ToolsButton::setReducedMotion(bool reduced)
{
    m_reducedMotion = reduced;
    if (reduced)
        m_spin.stop();
    else
        m_spin.start();
    if (m_drawer)
        m_drawer->setReducedMotion(reduced);
    update();
}

void ToolsButton::setBottomInset(int inset)
{
    m_inset = inset;
    place();
}

// Searches all descendants but not the page itself; a null page gives an empty list.
QList<QWidget *> ToolsButton::markedIn(const QWidget *page)
{
    QList<QWidget *> marked;
    if (!page)
        return marked;
    for (QWidget *widget : page->findChildren<QWidget *>())
        if (widget->property("keepClearOfTools").toBool())
            marked.append(widget);
    return marked;
}

void ToolsButton::keepClearOf(const QList<QWidget *> &widgets)
{
    // The old filters go first, so widgets of the previous page stop triggering placement. Those
    // deleted meanwhile read as null and are skipped.
    for (const QPointer<QWidget> &followed : std::as_const(m_followed))
        if (followed)
            followed->removeEventFilter(this);
    m_followed.clear();
    m_clearOf.clear();
    QWidget *window = parentWidget();
    for (QWidget *widget : widgets) {
        // The chain stops below the window, which has had its own filter since construction.
        m_clearOf.append(widget);
        // Each one moves on the window when any of its ancestors does.
        for (QWidget *link = widget; link && link != window; link = link->parentWidget()) {
            bool known = false;
            for (const QPointer<QWidget> &followed : std::as_const(m_followed))
                known = known || followed == link;
            // Widgets often share ancestors; each link is listed once. Two keys in one panel
            // directly on the window give three entries: both keys and the panel.
            if (!known) {
                link->installEventFilter(this);
                m_followed.append(link);
            }
        }
    }
    place();
}

bool ToolsButton::coversMarked(const QRect &rect) const
{
    QWidget *window = parentWidget();
    for (const QPointer<QWidget> &widget : m_clearOf) {
        // mapTo() below needs the window to be an ancestor, so a widget that has been moved
        // elsewhere is skipped, as are hidden and deleted ones.
        if (!widget || !widget->isVisible() || !window->isAncestorOf(widget))
            continue;
        // Only the part of the widget its scrolling ancestors show.
        QRect shown = widget->visibleRegion().boundingRect();
        if (shown.isEmpty())
            continue;
        shown.moveTopLeft(widget->mapTo(window, shown.topLeft()));
        if (shown.intersects(rect))
            return true;
    }
    return false;
}

// In a 1000 by 700 window with margin 22 and no inset, left to right, the end corner is x = 1000 -
// 22 - 52 = 926, y = 700 - 22 - 52 = 626, and the start corner is x = 22. Right to left swaps the
// two x values.
void ToolsButton::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    const int margin = m_tool.isMobileScreen() ? SmallScreenMargin : Margin;
    const bool rtl = m_tool.isRtl();
    const int endX = rtl ? margin : window->width() - margin - width();
    const int startX = rtl ? window->width() - margin - width() : margin;
    const int bottomY = window->height() - margin - m_inset - height();
    QPoint wanted(endX, bottomY);
    if (coversMarked(QRect(wanted, size()))) {
        if (!coversMarked(QRect(QPoint(startX, bottomY), size()))) {
            wanted.setX(startX);
        } else {
            // Both corners are taken: above the marked widgets at the end side.
            int top = bottomY;
            while (top > 0 && coversMarked(QRect(QPoint(endX, top), size())))
                top -= 8;
            // Steps of 8 can overshoot the top edge: from 626 the climb reaches 2, then -6, which
            // becomes 0.
            wanted.setY(std::max(0, top));
        }
    }
    if (pos() != wanted)
        move(wanted);
}

// A layout pass sends many move and resize events; the flag folds them into one placement, run
// when control is back in the event loop.
void ToolsButton::placeSoon()
{
    if (m_placeQueued)
        return;
    m_placeQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before placing, so a change that arrives from then on can queue another pass.
        m_placeQueued = false;
        place();
    });
}

bool ToolsButton::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::Resize)
        place();
    else if (watched != parentWidget() &&
             (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide))
        placeSoon();
    // The events are observed and still reach the widgets they were meant for.
    return QToolButton::eventFilter(watched, event);
}

void ToolsButton::paintEvent(QPaintEvent *)
{
    const UiColors &colors = UiTheme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    // Shadow and disc are both 48 pixels across, the shadow 3 pixels lower. The disc spans y from
    // 1 to 49, so its centre is at 25, one above the middle of the 52-pixel button; the cog's
    // translation below subtracts 1 to match.
    painter.drawEllipse(QRectF(rect()).adjusted(2, 4, -2, 0));
    painter.setBrush(underMouse() ? colors.primary.darker(110) : colors.primary);
    painter.drawEllipse(QRectF(rect()).adjusted(2, 1, -2, -3));
    if (hasFocus()) {
        painter.setPen(QPen(colors.primaryText, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(5, 4, -5, -6));
        painter.setPen(Qt::NoPen);
    }
    painter.translate(width() / 2.0, height() / 2.0 - 1);
    painter.rotate(m_angle);
    const int icon = 24;
    painter.drawPixmap(QRect(-icon / 2, -icon / 2, icon, icon),
                       KitIcons::pixmap(QStringLiteral("cog"), colors.primaryText, icon, devicePixelRatioF()));
}

// Null until the drawer has first been opened.
ToolsDrawer *ToolsButton::drawer() const
{
    return m_drawer;
}
