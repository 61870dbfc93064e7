/*
 * Turns mouse input on the grip into signals and moves nothing itself: a left press emits
 * dragStarted, moves and the release emit dragged, and dragEnded follows. m_dragging ties these
 * steps together, so moves and releases outside a drag go to the base class. A double click drops
 * the drag state and asks for a reset instead.
 */
#include "app/pos/ui/CartResizeHandle.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/UiTheme.h"

#include <QMouseEvent>
#include <QPainter>

CartResizeHandle::CartResizeHandle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tillCartHandle"));
    setCursor(Qt::SizeVerCursor);
    // Repaints the handle when the pointer enters or leaves, which keeps the grip's underMouse()
    // colour current.
    setAttribute(Qt::WA_Hover);
    setToolTip(t("Drag to resize · double-click to reset"));
    setAccessibleName(toolTip());
    setFixedHeight(sizeHint().height());
}

void CartResizeHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    emit dragStarted(qRound(event->globalPosition().y()));
    event->accept();
}

void CartResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    emit dragged(qRound(event->globalPosition().y()));
    event->accept();
}

void CartResizeHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    // The release position goes out once more, so a listener has the final place before dragEnded.
    emit dragged(qRound(event->globalPosition().y()));
    emit dragEnded();
    event->accept();
}

void CartResizeHandle::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press before a double click started a drag that never moved; it ends here.
    m_dragging = false;
    emit resetRequested();
    event->accept();
}

void CartResizeHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const UiColors &c = UiTheme::colors();
    painter.setPen(c.border);
    // Half a pixel up centres the line on the bottom pixel row.
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(underMouse() ? c.primary : c.muted);
    const QRectF grip(width() / 2.0 - 20, height() / 2.0 - 2, 40, 4);
    painter.drawRoundedRect(grip, 2, 2);
}
