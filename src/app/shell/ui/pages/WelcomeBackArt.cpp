/*
 * Paints an animated shop front, computing each frame from the elapsed time with no state carried
 * over from the last one. start() resets the clock and starts a timer; each tick asks for a
 * repaint and, once the duration is over, stops the timer and emits finished(). paintEvent() gets
 * its progress values from phase() and draws from back to front, so the order of its steps
 * matters. setElapsed() pins the time until the next start().
 */
#include "app/shell/ui/pages/WelcomeBackArt.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/layout/AppLogo.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

WelcomeBackArt::WelcomeBackArt(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeBack"));
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, [this] {
        update();
        if (elapsed() >= (m_reduced ? ReducedDurationMs : DurationMs)) {
            // Stopped before the signal, so it comes once per start() even if a slot runs its own
            // event loop.
            m_frame.stop();
            emit finished();
        }
    });
}

void WelcomeBackArt::start()
{
    m_reduced = AppLogo::reducedMotion();
    // Drops a time pinned by setElapsed(); otherwise the clock would be ignored and the animation
    // would stand still.
    m_fixedMs = -1;
    m_clock.start();
    m_frame.start();
    show();
    raise();
}

void WelcomeBackArt::setElapsed(int ms)
{
    m_fixedMs = ms;
    update();
}

int WelcomeBackArt::elapsed() const
{
    if (m_fixedMs >= 0)
        return m_fixedMs;
    return m_clock.isValid() ? int(m_clock.elapsed()) : 0;
}

// Clamped at both ends: phase(350, 900) is 0 up to 350 ms, (800 - 350) / 900 = 0.5 at 800 ms, and
// 1 from 1250 ms on. Reduced motion reports every phase as complete, so the first paint shows the
// end state.
double WelcomeBackArt::phase(int from, int length) const
{
    if (m_reduced)
        return 1.0;
    return qBound(0.0, double(elapsed() - from) / length, 1.0);
}

void WelcomeBackArt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double fade = phase(0, 300);
    p.setOpacity(fade);
    p.fillRect(rect(), ShellStyle::card());

    // Sizes scale with the shorter side: at 500 px a unit is 1 px and the front 260 x 200, at 250
    // px it is 130 x 100. Moving the centre up by 40 units leaves room for the title.
    const double unit = qMin(width(), height()) / 500.0;
    const QPointF c(width() / 2.0, height() / 2.0 - 40 * unit);
    const double w = 260 * unit;
    const double h = 200 * unit;
    const QRectF front(c.x() - w / 2, c.y() - h / 2, w, h);

    // Walls and roof line.
    p.setPen(Qt::NoPen);
    p.setBrush(ShellStyle::primaryShade(ShellStyle::dark() ? 800 : 100));
    p.drawRoundedRect(front, 10 * unit, 10 * unit);
    p.setBrush(ShellStyle::primaryShade(600));
    p.drawRoundedRect(QRectF(front.left() - 14 * unit, front.top() - 20 * unit, w + 28 * unit, 26 * unit), 8 * unit, 8 * unit);
    // Awning stripes.
    const int stripes = 7;
    // The awning juts out 10 units on each side: (260 + 20) / 7 = 40 units a stripe.
    const double stripeW = (w + 20 * unit) / stripes;
    for (int i = 0; i < stripes; ++i) {
        p.setBrush(i % 2 ? ShellStyle::primaryShade(300) : ShellStyle::primaryShade(500));
        const double x = front.left() - 10 * unit + i * stripeW;
        QPainterPath scallop;
        scallop.moveTo(x, front.top() + 6 * unit);
        scallop.lineTo(x + stripeW, front.top() + 6 * unit);
        scallop.lineTo(x + stripeW, front.top() + 22 * unit);
        // Negative angles run clockwise in Qt, so the arc goes from the right edge through the
        // bottom to the left one.
        scallop.arcTo(QRectF(x, front.top() + 12 * unit, stripeW, 20 * unit), 0, -180);
        scallop.closeSubpath();
        p.drawPath(scallop);
    }
    // Window.
    p.setBrush(ShellStyle::primaryShade(200));
    p.drawRoundedRect(QRectF(front.left() + 24 * unit, front.top() + 60 * unit, 80 * unit, 64 * unit), 6 * unit, 6 * unit);

    // Doorway: dark, then lit.
    const QRectF door(front.right() - 110 * unit, front.top() + 56 * unit, 78 * unit, h - 56 * unit);
    const double light = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(phase(500, 700));
    QColor dark = ShellStyle::primaryShade(900);
    QColor lit(255, 236, 170);
    // Each channel is mixed separately. At 850 ms the phase is 0.5 and OutCubic gives 0.875, so
    // the colour is seven eighths of the way to lit.
    QColor doorway(int(dark.red() + (lit.red() - dark.red()) * light), int(dark.green() + (lit.green() - dark.green()) * light),
                   int(dark.blue() + (lit.blue() - dark.blue()) * light));
    p.setBrush(doorway);
    p.drawRect(door);
    if (light > 0) {
        QRadialGradient glow(door.center(), door.height());
        glow.setColorAt(0, QColor(255, 230, 150, int(90 * light)));
        glow.setColorAt(1, QColor(255, 230, 150, 0));
        p.setBrush(glow);
        p.drawEllipse(door.center(), door.height(), door.height() * 0.7);
    }
    // The door swings open: its visible width shrinks towards the hinge.
    const double open = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(phase(350, 900));
    // Fully open still leaves 18% of the width, so the door stays visible at its hinge.
    const double doorWidth = door.width() * (1.0 - 0.82 * open);
    p.setBrush(ShellStyle::primaryShade(700));
    p.drawRect(QRectF(door.left(), door.top(), doorWidth, door.height()));
    p.setBrush(ShellStyle::primaryShade(300));
    p.drawEllipse(QPointF(door.left() + doorWidth - 9 * unit, door.center().y()), 4 * unit, 4 * unit);

    // "OPEN" sign pops in with a small overshoot.
    const double pop = QEasingCurve(QEasingCurve::OutBack).valueForProgress(phase(1050, 550));
    if (pop > 0) {
        p.save();
        const QPointF signCentre(front.left() + 64 * unit, front.top() + 92 * unit);
        p.translate(signCentre);
        // OutBack exceeds 1 before it settles, so the sign is briefly larger than its final size.
        p.scale(pop, pop);
        const QRectF sign(-52 * unit, -18 * unit, 104 * unit, 36 * unit);
        p.setBrush(ShellStyle::success());
        p.drawRoundedRect(sign, 8 * unit, 8 * unit);
        QFont font = this->font();
        font.setBold(true);
        font.setPixelSize(qMax(10, int(18 * unit)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(sign, Qt::AlignCenter, t(QStringLiteral("OPEN")));
        p.restore();
    }

    // Title.
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(qMax(14, int(30 * unit)));
    p.setFont(title);
    p.setPen(ShellStyle::text());
    p.drawText(QRectF(0, front.bottom() + 30 * unit, width(), 60 * unit), Qt::AlignHCenter | Qt::AlignTop,
               t(QStringLiteral("Welcome back")));
}
