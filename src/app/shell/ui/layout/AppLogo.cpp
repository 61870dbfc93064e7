/*
 * Paints the logo from plain shapes whose measures are fractions of its size, so it scales without
 * image files. A timer that runs only while an animated logo is visible asks for repaints, and
 * paintEvent() works out the float and the blink from the elapsed time, with no animation state
 * kept between frames. sizeHint() reserves the spare height that the float and the shadow use, so
 * the two must change together. The reduced-motion flag is shared by all logos.
 */
#include "app/shell/ui/layout/AppLogo.h"

#include "app/shell/ui/layout/ShellStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <atomic>

namespace {

// A function-local static is set up on first use, so the flag is ready however early a caller asks
// for it.
std::atomic<bool> &reducedFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

constexpr double FloatPeriodMs = 3200.0;
constexpr double BlinkPeriodMs = 4500.0;
constexpr double BlinkMs = 180.0;

} // namespace

AppLogo::AppLogo(int size, Variant variant, bool animated, QWidget *parent)
    : QWidget(parent), m_size(size), m_variant(variant), m_animated(animated)
{
    setAccessibleName(QStringLiteral("Quvenda"));
    setAttribute(Qt::WA_TranslucentBackground);
    // About 30 frames a second. The interval sets only the smoothness; the speed comes from
    // m_clock.
    m_frame.setInterval(33);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void AppLogo::setReducedMotion(bool reduced)
{
    // A logo whose timer is running picks this up at its next frame; the timer itself is started
    // in showEvent().
    reducedFlag() = reduced;
}

bool AppLogo::reducedMotion()
{
    return reducedFlag();
}

void AppLogo::setLogoSize(int size)
{
    if (size == m_size)
        return;
    m_size = size;
    // The size hint derives from m_size, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize AppLogo::sizeHint() const
{
    // Room for the float (20 units of 120) and the badge's shadow.
    const int extra = m_animated ? m_size / 6 : 0;
    // An animated badge of 120 gets 20 for the float and 15 for the shadow, so it asks for 135 x
    // 155.
    const int shadow = m_variant == Variant::Badge ? m_size / 8 : 0;
    return {m_size + shadow, m_size + extra + shadow};
}

void AppLogo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_animated && !reducedMotion())
        m_frame.start();
}

void AppLogo::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frame.stop();
}

void AppLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool moving = m_animated && !reducedMotion();
    const double t = moving ? double(m_clock.elapsed()) : 0.0;
    const double unit = m_size / 120.0;
    // The cosine makes the lift run smoothly from 0 to 20 units and back. At size 120 it is 0 at 0
    // ms, 20 px at 1,600 ms and 0 again at 3,200 ms.
    const double lift = moving ? (1.0 - std::cos(2 * M_PI * std::fmod(t, FloatPeriodMs) / FloatPeriodMs)) * 10.0 * unit : 0.0;
    const double blinkPhase = std::fmod(t, BlinkPeriodMs);
    // The eyes close for the last 180 ms of each period, that is once the phase passes 4,320 ms.
    const double eyeOpen = moving && blinkPhase > BlinkPeriodMs - BlinkMs ? 0.15 : 1.0;

    const double side = m_size;
    // The float moves the box within the spare height of an animated logo.
    const double top = (height() - side) / 2.0 + (moving ? 10.0 * unit - lift : 0.0);
    QRectF box((width() - side) / 2.0, top, side, side);

    const QColor c300 = ShellStyle::primaryShade(300);
    const QColor c400 = ShellStyle::primaryShade(400);
    const QColor c500 = ShellStyle::primaryShade(500);
    const QColor c600 = ShellStyle::primaryShade(600);
    const QColor c700 = ShellStyle::primaryShade(700);

    QRectF face = box;
    if (m_variant == Variant::Badge) {
        // Shadow, then the gradient square, then the face inset on it.
        QColor shadow = c700;
        shadow.setAlphaF(0.28);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        // The shadow lies 6% lower than the box. With the hinted height, half of the spare eighth
        // is below the box, about 6.25%, so it just fits.
        p.drawRoundedRect(box.translated(0, side * 0.06), side * 0.26, side * 0.26);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, c400);
        gradient.setColorAt(1, c700);
        p.setBrush(gradient);
        p.drawRoundedRect(box, side * 0.26, side * 0.26);
        // Insetting 16% on each side leaves the face 68% of the box: 81.6 px at size 120.
        face = box.adjusted(side * 0.16, side * 0.16, -side * 0.16, -side * 0.16);
    }

    // The till: a screen with a face on a small stand.
    const double fw = face.width();
    // The badge swaps the colours, white body and accent screen, because its face sits on the
    // accent gradient.
    const QColor body = m_variant == Variant::Badge ? QColor(Qt::white) : c500;
    const QColor screen = m_variant == Variant::Badge ? c600 : QColor(Qt::white);
    const QColor features = m_variant == Variant::Badge ? QColor(Qt::white) : c700;
    QRectF screenBody(face.left() + fw * 0.06, face.top() + fw * 0.04, fw * 0.88, fw * 0.70);
    p.setPen(Qt::NoPen);
    if (m_variant == Variant::Mark) {
        QColor glow = c300;
        glow.setAlphaF(0.45);
        p.setBrush(glow);
        p.drawEllipse(QPointF(face.center().x(), face.bottom() - fw * 0.02), fw * 0.36, fw * 0.06);
    }
    p.setBrush(body);
    p.drawRoundedRect(screenBody, fw * 0.16, fw * 0.16);
    // Stand and base.
    p.drawRect(QRectF(face.center().x() - fw * 0.07, screenBody.bottom() - 1, fw * 0.14, fw * 0.12));
    p.drawRoundedRect(QRectF(face.center().x() - fw * 0.26, screenBody.bottom() + fw * 0.10, fw * 0.52, fw * 0.10),
                      fw * 0.05, fw * 0.05);
    QRectF glass = screenBody.adjusted(fw * 0.07, fw * 0.07, -fw * 0.07, -fw * 0.07);
    p.setBrush(screen);
    p.drawRoundedRect(glass, fw * 0.10, fw * 0.10);

    // Eyes (blinking) and a smile.
    p.setBrush(features);
    const double eyeW = fw * 0.09;
    const double eyeH = fw * 0.13 * eyeOpen;
    const double eyeY = glass.top() + glass.height() * 0.40;
    for (double x : {glass.left() + glass.width() * 0.32, glass.left() + glass.width() * 0.68})
        p.drawRoundedRect(QRectF(x - eyeW / 2, eyeY - eyeH / 2, eyeW, qMax(eyeH, fw * 0.02)), eyeW / 2, eyeW / 2);
    QPen smile(features, qMax(1.5, fw * 0.045), Qt::SolidLine, Qt::RoundCap);
    p.setPen(smile);
    p.setBrush(Qt::NoBrush);
    const QRectF mouth(glass.center().x() - glass.width() * 0.17, glass.top() + glass.height() * 0.48,
                       glass.width() * 0.34, glass.height() * 0.28);
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. From 200
    // degrees over 140 to 340 passes the bottom at 270, which gives a smile.
    p.drawArc(mouth, 200 * 16, 140 * 16);
    // Cheeks.
    QColor cheek = m_variant == Variant::Badge ? c300 : c400;
    cheek.setAlphaF(0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(cheek);
    p.drawEllipse(QPointF(glass.left() + glass.width() * 0.2, glass.top() + glass.height() * 0.64), fw * 0.035, fw * 0.025);
    p.drawEllipse(QPointF(glass.left() + glass.width() * 0.8, glass.top() + glass.height() * 0.64), fw * 0.035, fw * 0.025);
}
