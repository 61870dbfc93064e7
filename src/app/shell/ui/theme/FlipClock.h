#pragma once

#include <QLabel>
#include <QTimer>

// The drawer's clock: hours, minutes and seconds in 12-hour form with the marker of the
// language ("AM"/"PM", Arabic "ص"/"م"), always left to right.
class FlipClock : public QLabel
{
    Q_OBJECT

public:
    explicit FlipClock(QWidget *parent = nullptr);
    static QString format(const QTime &time, const QString &locale);

private:
    QTimer m_tick;
};
