/*
 * Draws an animated face inside a ring. A timer only asks for repaints; each paint works out all
 * positions from the running clock, so a late or dropped frame never slows the motion. setMood()
 * notes the clock's reading: shake, tears and notes count from there, while spin, blink and dance
 * follow the total time. The drawing order matters, since later shapes cover earlier ones and
 * inherit the painter's transform, pen and brush.
 */
#include "app/shell/ui/boot/LoaderMascot.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

LoaderMascot::LoaderMascot(QColor primary, bool dark, QWidget *parent)
    : QWidget(parent), m_primary(std::move(primary)), m_dark(dark)
{
    setObjectName(QStringLiteral("quvendaLoader"));
    setFixedSize(200, 200);
    // Must run before the first paint or setMood(), which both read its elapsed time.
    m_clock.start();
    // About 60 repaints a second.
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_frame.start();
}

void LoaderMascot::setMood(Mood mood)
{
    m_mood = mood;
    m_moodSince = m_clock.elapsed();
    update();
}

void LoaderMascot::paintEvent(QPaintEvent *)
{
    const double t = m_clock.elapsed() / 1000.0;
    const double sinceMood = (m_clock.elapsed() - m_moodSince) / 1000.0;
    const QColor red(0xef, 0x44, 0x44);
    const QColor tone = m_mood == Mood::Failed ? red : m_primary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(100, 100);

    // The shake of a failure fades out within a second; the dance bounces while celebrating.
    if (m_mood == Mood::Failed && sinceMood < 1.0)
        painter.translate(std::sin(sinceMood * 40) * 6 * (1.0 - sinceMood), 0);
    if (m_mood == Mood::Celebrating) {
        // The absolute sine keeps the bounce between 0 and 10 pixels above the resting place.
        // Shift and tilt apply to all that is drawn below, the ring and the notes too.
        painter.translate(0, -std::abs(std::sin(t * 7)) * 10);
        painter.rotate(std::sin(t * 7) * 6);
    }

    // Ring: a faint track and a turning arc (frozen on failure).
    const QRectF ring(-88, -88, 176, 176);
    QColor track = tone;
    track.setAlphaF(0.16);
    painter.setPen(QPen(track, 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    painter.setPen(QPen(tone, 9, Qt::SolidLine, Qt::RoundCap));
    if (m_mood == Mood::Failed) {
        // Qt counts arc angles in sixteenths of a degree: a full turn, clockwise from the top.
        painter.drawArc(ring, 90 * 16, -360 * 16);
    } else {
        // 300 degrees a second, negated below to turn clockwise: at t = 0.5 the arc starts at -150
        // degrees.
        const double spin = std::fmod(t * 300.0, 360.0);
        // The arc's length swings between 20 and 120 degrees.
        const double sweep = 70 + 50 * std::sin(t * 2.4);
        painter.drawArc(ring, int(-spin * 16), int(sweep * 16));
    }

    // The face: a rounded screen with a soft fill in the accent colour.
    const QRectF face(-50, -44, 100, 88);
    QColor fill = tone;
    fill.setAlphaF(m_dark ? 0.28 : 0.14);
    painter.setPen(QPen(tone, 4));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, 24, 24);

    const QColor ink = m_dark ? QColor(0xfa, 0xfa, 0xfa) : QColor(0x27, 0x27, 0x2a);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // For the first 0.12 s of every 3.2 s the eyes flatten from a vertical radius of 7 to 1.4.
    const double blink = std::fmod(t, 3.2) < 0.12 ? 0.2 : 1.0;
    if (m_mood == Mood::Failed) {
        painter.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(-27, -14), QPointF(-13, -8));
        painter.drawLine(QPointF(27, -14), QPointF(13, -8));
        QPainterPath frown;
        frown.moveTo(-18, 22);
        // y grows downwards, so a control point above the ends bends the mouth into a frown; the
        // smile's lies below them.
        frown.quadTo(0, 8, 18, 22);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(frown);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x60, 0xa5, 0xfa));
        // Each tear falls 26 pixels and starts over; the second runs half a fall apart, at 7 when
        // the first is at 20.
        const double drop = std::fmod(sinceMood * 28, 26);
        painter.drawEllipse(QPointF(-21, -2 + drop), 3.5, 5);
        painter.drawEllipse(QPointF(21, -2 + std::fmod(drop + 13, 26)), 3.5, 5);
    } else {
        painter.drawEllipse(QPointF(-20, -10), 7, 7 * blink);
        painter.drawEllipse(QPointF(20, -10), 7, 7 * blink);
        QPainterPath smile;
        const double wide = m_mood == Mood::Celebrating ? 22 : 16;
        smile.moveTo(-wide, 12);
        smile.quadTo(0, m_mood == Mood::Celebrating ? 34 : 26, wide, 12);
        painter.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(smile);
        QColor cheek = tone;
        cheek.setAlphaF(0.45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(cheek);
        painter.drawEllipse(QPointF(-33, 8), 6, 4);
        painter.drawEllipse(QPointF(33, 8), 6, 4);
    }

    if (m_mood == Mood::Celebrating) {
        QFont font = painter.font();
        font.setPixelSize(26);
        painter.setFont(font);
        for (int i = 0; i < 2; ++i) {
            // A note rises 60 pixels while fading out, in about 1.1 s, the two half a cycle apart.
            // At phase 0.25 it has risen 15 pixels and is 75% opaque.
            const double phase = std::fmod(sinceMood * 0.9 + i * 0.5, 1.0);
            QColor note = m_primary;
            note.setAlphaF(1.0 - phase);
            painter.setPen(note);
            painter.drawText(QPointF(i == 0 ? -78 : 56, -40 - phase * 60), i == 0 ? QStringLiteral("\u266A") : QStringLiteral("\u266B"));
        }
    }
}
