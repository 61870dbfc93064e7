#pragma once

#include "app/data/WaitObserver.h"

#include <QWidget>

class QTimer;

// The modal "waiting for the database" card over a window, and the data store's wait
// observer while it exists. When a statement on the GUI thread waits for another
// program's lock, the wait runs on a worker while this card spins in a local event loop:
// the window keeps painting and answering the system, and every user input meanwhile is
// swallowed, so nothing can call back into the waiting code.
class LockWaitIndicator : public QWidget, public WaitObserver
{
    Q_OBJECT
public:
    // Covers `window` while waiting; installs itself as the wait observer.
    explicit LockWaitIndicator(QWidget *window);
    ~LockWaitIndicator() override;

    bool watchesCurrentThread() const override;
    void wait(const std::function<void()> &work) override;

    // Times the card was painted in the current or last wait (tests).
    int paintsInLastWait() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer *m_spin;
    int m_angle = 0;
    int m_paints = 0;
};
