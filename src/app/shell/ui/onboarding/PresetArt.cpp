/*
 * Paints one of four vector pictures chosen by the preset key, with a general shop for a key it
 * does not know. Painting goes from back to front: backdrop circle, picture, then the spinner
 * while busy. Each picture works in units of a hundredth of a centred square, so it scales with
 * the widget. The drawing methods expect a painter without a pen, since most shapes set just a
 * brush; those that use a pen remove it again. The busy flag drives a timer that advances the
 * spinner's angle and asks for a repaint.
 */
#include "app/shell/ui/onboarding/PresetArt.h"

#include "app/shell/ui/layout/ShellStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

PresetArt::PresetArt(const QString &presetKey, QWidget *parent) : QWidget(parent), m_key(presetKey)
{
    // The picture sits on a clickable card, so clicks must pass through to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(180, 130);
}

// Repeating the current state returns early, so the timer is neither doubled nor restarted. A
// timer id of 0 stands for no timer, which is why it is reset after killTimer.
void PresetArt::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy && !m_timer)
        m_timer = startTimer(40);
    if (!busy && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    update();
}

void PresetArt::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer) {
        // 12 degrees every 40 ms makes 30 steps, or about 1.2 seconds, per turn. The modulo keeps
        // the angle below 360.
        m_spin = (m_spin + 12) % 360;
        update();
    }
}

void PresetArt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    // A soft backdrop circle, then the drawing in a square centred on it.
    QColor halo = ShellStyle::primaryShade(ShellStyle::dark() ? 900 : 50);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    // The shorter side decides: at the minimum size of 180 by 130 the inset area is 168 by 118, so
    // the square is 118 wide and one unit is 1.18 pixels.
    const double side = qMin(area.width(), area.height());
    const QRectF square(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    p.drawEllipse(square.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));
    // Set after the backdrop, so just the picture fades, and put back to 1.0 before the spinner is
    // drawn.
    if (m_busy)
        p.setOpacity(0.35);
    if (m_key == QLatin1String("restaurant"))
        drawRestaurant(p, square);
    else if (m_key == QLatin1String("supermarket"))
        drawSupermarket(p, square);
    else if (m_key == QLatin1String("electronics"))
        drawElectronics(p, square);
    else
        drawGeneral(p, square);
    if (m_busy) {
        p.setOpacity(1.0);
        QPen ring(ShellStyle::primary(), 4, Qt::SolidLine, Qt::RoundCap);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        const QRectF spinner(square.center().x() - 18, square.center().y() - 18, 36, 36);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The negative start
        // therefore turns the ring clockwise, and the span covers three quarters of a circle.
        p.drawArc(spinner, -m_spin * 16, 270 * 16);
    }
}

void PresetArt::drawRestaurant(QPainter &p, const QRectF &r) const
{
    const double u = r.width() / 100.0;
    const QPointF c = r.center();
    // Plate with a dome.
    p.setBrush(ShellStyle::primaryShade(200));
    p.drawEllipse(QPointF(c.x(), c.y() + 18 * u), 36 * u, 8 * u);
    p.setBrush(ShellStyle::primaryShade(500));
    QPainterPath dome;
    dome.moveTo(c.x() - 28 * u, c.y() + 16 * u);
    // The ellipse's box runs from 18 units above the centre to 50 below, so its middle lies at 16
    // below, exactly where the path starts. Sweeping -180 from the left goes over the top to the
    // right, giving the upper half.
    dome.arcTo(QRectF(c.x() - 28 * u, c.y() - 18 * u, 56 * u, 68 * u), 180, -180);
    dome.closeSubpath();
    p.drawPath(dome);
    p.setBrush(ShellStyle::primaryShade(700));
    p.drawEllipse(QPointF(c.x(), c.y() - 20 * u), 4 * u, 4 * u);
    QColor shine(Qt::white);
    shine.setAlphaF(0.45);
    p.setBrush(shine);
    p.drawEllipse(QPointF(c.x() - 12 * u, c.y() - 2 * u), 5 * u, 8 * u);
    // Fork and knife.
    p.setBrush(ShellStyle::primaryShade(400));
    // The handle and the wider head share the same middle line, 42.25 units left of the centre.
    p.drawRoundedRect(QRectF(c.x() - 44 * u, c.y() - 22 * u, 3.5 * u, 40 * u), 1.5 * u, 1.5 * u);
    p.drawRoundedRect(QRectF(c.x() - 48 * u, c.y() - 24 * u, 11.5 * u, 12 * u), 3 * u, 3 * u);
    p.drawRoundedRect(QRectF(c.x() + 41 * u, c.y() - 24 * u, 5 * u, 42 * u), 2.5 * u, 2.5 * u);
    // Steam.
    QPen steam(ShellStyle::primaryShade(300), 2.5 * u, Qt::SolidLine, Qt::RoundCap);
    p.setPen(steam);
    // The waves are open paths; a brush would fill the area between each curve and its chord.
    p.setBrush(Qt::NoBrush);
    for (int i = -1; i <= 1; ++i) {
        QPainterPath wave;
        const double x = c.x() + i * 10 * u;
        wave.moveTo(x, c.y() - 28 * u);
        // The control points pull left first and then right, which bends each rising line into an
        // S.
        wave.cubicTo(x - 4 * u, c.y() - 33 * u, x + 4 * u, c.y() - 37 * u, x, c.y() - 42 * u);
        p.drawPath(wave);
    }
    // Back to the state the method was given, without an outline.
    p.setPen(Qt::NoPen);
}

void PresetArt::drawSupermarket(QPainter &p, const QRectF &r) const
{
    const double u = r.width() / 100.0;
    const QPointF c = r.center();
    // Goods in the basket.
    p.setBrush(ShellStyle::primaryShade(300));
    // Goods are drawn first and reach 3 or 4 units above the centre, while the basket's rim is at
    // 6 above. The basket painted afterwards covers their lower ends, so they seem to stand in it.
    p.drawRoundedRect(QRectF(c.x() - 22 * u, c.y() - 24 * u, 14 * u, 20 * u), 2 * u, 2 * u);
    p.setBrush(ShellStyle::primaryShade(600));
    p.drawEllipse(QPointF(c.x() + 2 * u, c.y() - 12 * u), 9 * u, 9 * u);
    p.setBrush(ShellStyle::primaryShade(400));
    p.drawRoundedRect(QRectF(c.x() + 12 * u, c.y() - 30 * u, 9 * u, 26 * u), 3 * u, 3 * u);
    // The trolley.
    QPen frame(ShellStyle::primaryShade(700), 4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(frame);
    p.setBrush(ShellStyle::primaryShade(100));
    QPainterPath basket;
    basket.moveTo(c.x() - 40 * u, c.y() - 20 * u);
    basket.lineTo(c.x() - 32 * u, c.y() - 20 * u);
    basket.lineTo(c.x() - 26 * u, c.y() + 12 * u);
    basket.lineTo(c.x() + 28 * u, c.y() + 12 * u);
    basket.lineTo(c.x() + 34 * u, c.y() - 6 * u);
    // The rim ends at the sloping left side. The path stays open, so no line is stroked from there
    // back to the handle, though filling still treats it as closed.
    basket.lineTo(c.x() - 29 * u, c.y() - 6 * u);
    p.drawPath(basket);
    p.setBrush(ShellStyle::primaryShade(700));
    // The wheels are filled discs; the frame's thick pen would enlarge them.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(c.x() - 20 * u, c.y() + 22 * u), 5 * u, 5 * u);
    p.drawEllipse(QPointF(c.x() + 22 * u, c.y() + 22 * u), 5 * u, 5 * u);
}

void PresetArt::drawElectronics(QPainter &p, const QRectF &r) const
{
    const double u = r.width() / 100.0;
    const QPointF c = r.center();
    // Laptop.
    p.setBrush(ShellStyle::primaryShade(700));
    p.drawRoundedRect(QRectF(c.x() - 36 * u, c.y() - 26 * u, 56 * u, 38 * u), 4 * u, 4 * u);
    p.setBrush(ShellStyle::primaryShade(200));
    p.drawRoundedRect(QRectF(c.x() - 32 * u, c.y() - 22 * u, 48 * u, 30 * u), 2 * u, 2 * u);
    p.setBrush(ShellStyle::primaryShade(500));
    QPainterPath base;
    // The base spans 44 left to 28 right of the centre, so it shares its middle, 8 units left,
    // with the screen above it.
    base.moveTo(c.x() - 44 * u, c.y() + 14 * u);
    base.lineTo(c.x() + 28 * u, c.y() + 14 * u);
    base.lineTo(c.x() + 24 * u, c.y() + 20 * u);
    base.lineTo(c.x() - 40 * u, c.y() + 20 * u);
    base.closeSubpath();
    p.drawPath(base);
    // Chart on the screen.
    QPen line(ShellStyle::primaryShade(600), 2.5 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    // All four points lie within the screen's rectangle. drawPolyline strokes without filling, so
    // the brush left from the base has no effect.
    p.drawPolyline(QPolygonF({QPointF(c.x() - 26 * u, c.y() + 2 * u), QPointF(c.x() - 16 * u, c.y() - 8 * u),
                              QPointF(c.x() - 6 * u, c.y() - 2 * u), QPointF(c.x() + 8 * u, c.y() - 16 * u)}));
    p.setPen(Qt::NoPen);
    // Phone.
    p.setBrush(ShellStyle::primaryShade(800));
    // Drawn after the laptop because it overlaps the right end of the base and should appear in
    // front.
    p.drawRoundedRect(QRectF(c.x() + 22 * u, c.y() - 12 * u, 20 * u, 34 * u), 4 * u, 4 * u);
    p.setBrush(ShellStyle::primaryShade(300));
    p.drawRoundedRect(QRectF(c.x() + 24.5 * u, c.y() - 8 * u, 15 * u, 24 * u), 2 * u, 2 * u);
    p.setBrush(ShellStyle::primaryShade(100));
    p.drawEllipse(QPointF(c.x() + 32 * u, c.y() + 19 * u), 1.6 * u, 1.6 * u);
}

void PresetArt::drawGeneral(QPainter &p, const QRectF &r) const
{
    const double u = r.width() / 100.0;
    const QPointF c = r.center();
    // A small shop with an awning.
    p.setBrush(ShellStyle::primaryShade(100));
    // The wall starts 10 units above the centre, behind the awning's scallops, which hang down to
    // 6 above, so no gap shows between them.
    p.drawRect(QRectF(c.x() - 32 * u, c.y() - 10 * u, 64 * u, 38 * u));
    for (int i = 0; i < 6; ++i) {
        p.setBrush(i % 2 ? ShellStyle::primaryShade(300) : ShellStyle::primaryShade(600));
        QPainterPath stripe;
        // Six stripes of 12 units cover 72, from 36 left to 36 right, which leaves 4 units of
        // overhang on both sides of the wall.
        const double x = c.x() - 36 * u + i * 12 * u;
        stripe.moveTo(x, c.y() - 26 * u);
        stripe.lineTo(x + 12 * u, c.y() - 26 * u);
        stripe.lineTo(x + 12 * u, c.y() - 12 * u);
        // Starts at the right end of the straight edge and sweeps through the bottom to the left,
        // giving the stripe a rounded lower end.
        stripe.arcTo(QRectF(x, c.y() - 18 * u, 12 * u, 12 * u), 0, -180);
        stripe.closeSubpath();
        p.drawPath(stripe);
    }
    p.setBrush(ShellStyle::primaryShade(700));
    // Covers the top edge of the stripes, so it has to follow them.
    p.drawRoundedRect(QRectF(c.x() - 36 * u, c.y() - 30 * u, 72 * u, 5 * u), 2 * u, 2 * u);
    p.setBrush(ShellStyle::primaryShade(500));
    p.drawRoundedRect(QRectF(c.x() - 8 * u, c.y() + 2 * u, 16 * u, 26 * u), 2 * u, 2 * u);
    p.setBrush(ShellStyle::primaryShade(300));
    p.drawRoundedRect(QRectF(c.x() - 27 * u, c.y() + 2 * u, 14 * u, 12 * u), 2 * u, 2 * u);
    p.drawRoundedRect(QRectF(c.x() + 13 * u, c.y() + 2 * u, 14 * u, 12 * u), 2 * u, 2 * u);
}
