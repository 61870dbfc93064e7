/*
 * Lays out the cart's list and footer by hand, either stacked or with the list overlapping the
 * footer by a height the cashier can drag. Mode changes, resizes, child changes and layout
 * requests all end in place(), which sets every geometry from the current size. The footer may be
 * parented elsewhere for a while, so the code asks holdsFooter() before giving it room. The
 * overlap is read from the layout preferences at construction and written back when a drag ends or
 * it is set directly.
 */
#include "app/pos/ui/CartBody.h"

#include "app/pos/TillLayoutPrefs.h"
#include "app/pos/ui/CartListOverlap.h"
#include "app/pos/ui/CartResizeHandle.h"

#include <QChildEvent>
#include <QEvent>
#include <QStyle>

CartBody::CartBody(WebStorage &storage, QWidget *list, QWidget *footer, QWidget *parent)
    : QWidget(parent), m_storage(storage), m_list(list), m_footer(footer)
{
    setObjectName(QStringLiteral("tillCartBody"));
    m_handle = new CartResizeHandle(this);
    m_list->setParent(this);
    m_footer->setParent(this);
    // Lets a plain widget paint the background its style sheet gives it.
    m_list->setAttribute(Qt::WA_StyledBackground);
    m_overlap = TillLayoutPrefs(storage).cartListOverlap();

    connect(m_handle, &CartResizeHandle::dragStarted, this, [this](int y) {
        // The drag starts from the overlap on screen, not the stored one, which may be larger than
        // the present height allows.
        m_dragFromY = y;
        m_dragFromOverlap = shownOverlap();
    });
    connect(m_handle, &CartResizeHandle::dragged, this, [this](int y) {
        // Measured from the start of the drag, so moves do not add up errors: from overlap 40 at y
        // 300, a pointer at y 325 asks for 65, which is then clamped.
        m_overlap = CartListOverlap(height(), footerHeight()).clamped(m_dragFromOverlap + y - m_dragFromY);
        place();
    });
    connect(m_handle, &CartResizeHandle::dragEnded, this, [this] { TillLayoutPrefs(m_storage).setCartListOverlap(m_overlap); });
    connect(m_handle, &CartResizeHandle::resetRequested, this, [this] { setOverlap(0); });
    setMode(Mode::Stacked);
}

bool CartBody::holdsFooter() const
{
    return m_footer && m_footer->parentWidget() == this;
}

void CartBody::adoptFooter()
{
    if (!m_footer || holdsFooter())
        return;
    m_footer->setParent(this);
    // Changing a widget's parent hides it, so it has to be shown again.
    m_footer->show();
    m_list->raise();
    m_handle->raise();
    updateGeometry();
    place();
}

void CartBody::setMode(Mode mode)
{
    m_mode = mode;
    m_list->setProperty("overlay", mode == Mode::Overlay);
    // Style rules that depend on a property are not applied again when it changes; unpolishing and
    // polishing forces that.
    m_list->style()->unpolish(m_list);
    m_list->style()->polish(m_list);
    m_handle->setVisible(mode == Mode::Overlay && holdsFooter());
    updateGeometry();
    place();
}

int CartBody::shownOverlap() const
{
    if (m_mode != Mode::Overlay || !holdsFooter())
        return 0;
    // Clamped only for the answer. The stored overlap stays, so it can return when the body grows
    // again.
    return CartListOverlap(height(), footerHeight()).clamped(m_overlap);
}

void CartBody::setOverlap(int pixels)
{
    // Only the lower bound is applied here; the upper one depends on the current heights.
    m_overlap = std::max(0, pixels);
    TillLayoutPrefs(m_storage).setCartListOverlap(m_overlap);
    place();
}

int CartBody::footerHeight() const
{
    if (!holdsFooter())
        return 0;
    const int wanted = m_footer->hasHeightForWidth() ? m_footer->heightForWidth(width()) : m_footer->sizeHint().height();
    // The minimum hint wins over a smaller wish, and the body's height over both: wanted 300,
    // minimum 320 and height 280 give 280.
    return std::min(height(), std::max(wanted, m_footer->minimumSizeHint().height()));
}

void CartBody::place()
{
    const int w = width();
    const int h = height();
    const bool footer = holdsFooter();
    m_handle->setVisible(m_mode == Mode::Overlay && footer);
    if (!footer) {
        m_list->setGeometry(0, 0, w, h);
        return;
    }
    const int footerH = footerHeight();
    if (m_mode == Mode::Overlay) {
        const int listH = CartListOverlap(h, footerH).listHeight(m_overlap);
        m_footer->setGeometry(0, h - footerH, w, footerH);
        m_list->setGeometry(0, 0, w, listH);
        // The handle lies inside the list's bottom edge, so it must be raised after the list to
        // stay reachable.
        m_handle->setGeometry(0, listH - m_handle->height(), w, m_handle->height());
        m_list->raise();
        m_handle->raise();
    } else {
        // A body of 600 with a footer of 220 leaves the list 380, and the footer starts at y 380.
        // The list never goes below zero.
        const int listH = std::max(0, h - footerH);
        m_list->setGeometry(0, 0, w, listH);
        m_footer->setGeometry(0, listH, w, footerH);
    }
}

QSize CartBody::sizeHint() const
{
    const int list = m_list->sizeHint().height();
    const int footer = holdsFooter() ? m_footer->sizeHint().height() : 0;
    // In overlay mode the list asks only for its minimum height, however many lines it holds.
    if (m_mode == Mode::Overlay)
        return {m_list->sizeHint().width(), footer + CartListOverlap::MIN_LIST};
    return {std::max(m_list->sizeHint().width(), holdsFooter() ? m_footer->sizeHint().width() : 0), list + footer};
}

QSize CartBody::minimumSizeHint() const
{
    const int width = std::max(m_list->minimumSizeHint().width(), holdsFooter() ? m_footer->minimumSizeHint().width() : 0);
    if (m_mode == Mode::Overlay)
        return {width, (holdsFooter() ? m_footer->minimumSizeHint().height() : 0) + CartListOverlap::MIN_LIST};
    // Stacked, the page scrolls: both parts at their full height.
    return {width, sizeHint().height()};
}

bool CartBody::event(QEvent *event)
{
    // A child's size hint changed (lines added, a footer row shown): lay out again.
    if (event->type() == QEvent::LayoutRequest) {
        // No layout object is installed here, so the request must be answered by hand.
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void CartBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CartBody::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // The footer moves to a column of its own in three-panel mode and comes back.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
        updateGeometry();
        // Creating the handle as a child sends this event before the constructor has assigned
        // m_handle, and place() uses it.
        if (m_handle)
            place();
    }
}
