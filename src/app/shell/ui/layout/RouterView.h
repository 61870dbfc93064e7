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

signals:
    void pageChanged(QWidget *page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCurrent();

    PageSession &m_session;
    QPointer<QWidget> m_page;
};
