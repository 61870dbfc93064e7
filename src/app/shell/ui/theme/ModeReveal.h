#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

// Reveals a new light/dark mode by a circle that grows from the click point to the
// farthest corner of the window in 450 ms: the old look is painted over the window with a
// widening hole, then the layer removes itself.
class ModeReveal : public QWidget
{
    Q_OBJECT

public:
    // `before` is the window's picture in the old mode.
    ModeReveal(QWidget *window, const QPixmap &before, const QPoint &centre);
    static int radiusFor(const QRect &area, const QPoint &centre);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_before;
    QPoint m_centre;
    qreal m_radius = 0;
    QVariantAnimation m_grow;
};
