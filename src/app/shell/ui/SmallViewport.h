#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QBoxLayout;
class QGridLayout;
class QWidget;

// Tells a widget whether the window it shows in is a small screen's (at most 768 px wide),
// when it first shows and whenever the window is resized across that width, so a piece of
// the kit can stack what stands side by side on a wide screen instead of holding the page
// wider than the phone.
class SmallViewport : public QObject
{
    Q_OBJECT

public:
    static void follow(QWidget *widget, std::function<void(bool small)> arrange);
    // `row`, the layout of `owner`'s fields side by side, puts them one under the other.
    static void stackOnPhone(QWidget *owner, QBoxLayout *row);
    // Whether the window `anchor` shows in is a small screen's now: a dialog asks it of the
    // page it opens from, its own width being no viewport.
    static bool isSmall(const QWidget *anchor);
    // The least width of a dialog opened from `anchor`: `wide`, or on a phone the window's
    // width less room for the window manager's frame, which is not known before it shows.
    static int dialogWidth(const QWidget *anchor, int wide);
    // Two fields of a two-column form side by side on `row`, or one under the other on a
    // phone; `row` moves past them.
    static void pair(QGridLayout *grid, int &row, QWidget *first, QWidget *second, bool small);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SmallViewport(QWidget *widget, std::function<void(bool small)> arrange);
    void check();

    QWidget *m_widget;
    QPointer<QWidget> m_window;
    std::function<void(bool)> m_arrange;
    int m_small = -1; // unknown until the first look
};
