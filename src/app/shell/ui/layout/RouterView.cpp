#include "app/shell/ui/layout/RouterView.h"

#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ToolStore.h"

#include <QVBoxLayout>

#include <algorithm>

RouterView::RouterView(PageSession &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("pageHost"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A page's minimum size never holds the window wide: below 768 px the frame switches
    // to its small-screen arrangement instead.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    connect(&session.router(), &Router::navigated, this, [this] { showCurrent(); });
    if (session.router().current().isValid())
        showCurrent();
}

void RouterView::showCurrent()
{
    QWidget *next = m_session.router().createPage(m_session, this);
    if (!next)
        return;
    if (m_page) {
        // The old page may be the sender of this navigation: hide it now, delete it later.
        m_page->hide();
        layout()->removeWidget(m_page);
        m_page->deleteLater();
    }
    m_page = next;
    layout()->addWidget(next);
    next->show();
    emit pageChanged(next);
}

QSize RouterView::minimumSizeHint() const
{
    const QSize page = QWidget::minimumSizeHint();
    return {std::min(page.width(), SmallestWidth), page.height()};
}

void RouterView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_session.tool().setViewportWidth(width());
}
