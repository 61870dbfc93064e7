#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// The screen that covers the sign-in page after a successful sign-in: it fades in (0.3 s),
// a shop front in the accent colour opens its door (0.9 s from 0.35 s), the doorway lights
// up (0.7 s from 0.5 s) and the "OPEN" sign pops in (0.55 s from 1.05 s), above the title
// "Welcome back". `finished` comes after 2,300 ms; with reduced motion the end state shows
// at once and `finished` comes after 400 ms.
class WelcomeBackArt : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DurationMs = 2300;
    static constexpr int ReducedDurationMs = 400;

    explicit WelcomeBackArt(QWidget *parent = nullptr);
    void start();
    // Fixes the animation at `ms` (rendering and tests).
    void setElapsed(int ms);
    int elapsed() const;

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // 0..1 of a phase that starts at `from` ms and lasts `length` ms.
    double phase(int from, int length) const;

    QElapsedTimer m_clock;
    QTimer m_frame;
    int m_fixedMs = -1;
    bool m_reduced = false;
};
