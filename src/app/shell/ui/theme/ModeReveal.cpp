/*
 * Lays a picture of the old look over the window and cuts a growing circle out of it. An animation
 * drives the radius, each step repaints, and the end of the animation deletes the layer, so the
 * creator need not keep a pointer.
 */
#include "app/shell/ui/theme/ModeReveal.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

ModeReveal::ModeReveal(QWidget *window, const QPixmap &before, const QPoint &centre)
    : QWidget(window), m_before(before), m_centre(centre)
{
    // Clicks reach the widgets below while the layer is still shown.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    m_grow.setDuration(450);
    m_grow.setEasingCurve(QEasingCurve::InOutCubic);
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(qreal(radiusFor(window->rect(), centre)));
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_radius = value.toReal();
        update();
    });
    // Deferred, because the animation is a member and is still emitting its signal here.
    connect(&m_grow, &QVariantAnimation::finished, this, &QObject::deleteLater);
    show();
    raise();
    m_grow.start();
}

// The largest corner distance, rounded up so the hole clears the last corner. For an 800 by 600
// area and centre (0, 0) the far corner is (799, 599), about 998.6 away, which gives 999.
int ModeReveal::radiusFor(const QRect &area, const QPoint &centre)
{
    double farthest = 0;
    for (const QPoint &corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
        farthest = std::max(farthest, std::hypot(double(corner.x() - centre.x()), double(corner.y() - centre.y())));
    return int(std::ceil(farthest));
}

void ModeReveal::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath hole;
    hole.addEllipse(QPointF(m_centre), m_radius, m_radius);
    painter.setClipPath(outside.subtracted(hole));
    painter.drawPixmap(0, 0, m_before);
}
