#pragma once

#include <QLabel>
#include <QTimer>

// The drawer's clock: hours, minutes and seconds in 12-hour form with AM/PM, always
// left to right.
class FlipClock : public QLabel
{
    Q_OBJECT

public:
    explicit FlipClock(QWidget *parent = nullptr);
    static QString format(const QTime &time);

private:
    QTimer m_tick;
};
