#pragma once

#include <QPointer>
#include <QWidget>

class PageSession;

// The router's outlet: shows the page of the current route, built fresh on every
// navigation (the previous page is dropped once the event that navigated has finished),
// and reports the window width to the device preferences.
class RouterView : public QWidget
{
    Q_OBJECT
public:
    explicit RouterView(PageSession &session, QWidget *parent = nullptr);
    QWidget *page() const { return m_page; }
    // Never wider than a phone's screen: a page that asks for more (a wide page being built
    // before it has stacked itself for the small screen) must not hold the window, and with it
    // the window manager's maximised size, wider than the screen.
    QSize minimumSizeHint() const override;

signals:
    void pageChanged(QWidget *page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The narrowest phone the small-screen arrangement is laid out for.
    static constexpr int SmallestWidth = 320;

    void showCurrent();

    PageSession &m_session;
    QPointer<QWidget> m_page;
};
