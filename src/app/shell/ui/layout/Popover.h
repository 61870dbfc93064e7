#pragma once

#include <QFrame>

class PageSession;
class QVBoxLayout;

// The small floating panels of the frame (user menu, branch switcher, the small-screen
// indicators): a rounded card that closes on a click outside, opened under its anchor and
// aligned to the anchor's reading end.
class Popover : public QFrame
{
    Q_OBJECT
public:
    Popover(QWidget *owner, int minimumWidth);
    QVBoxLayout *column() const { return m_column; }
    void showUnder(QWidget *anchor);

private:
    QVBoxLayout *m_column;
};
