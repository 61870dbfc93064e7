#include "app/shell/PageSessionHost.h"

#include "app/shell/PageSession.h"

#include <QTimer>

PageSessionHost::PageSessionHost(BootFunction boot, QObject *parent) : QObject(parent), m_boot(std::move(boot))
{
}

PageSessionHost::~PageSessionHost()
{
    if (m_session) {
        emit sessionEnding(m_session);
        delete m_session;
    }
}

void PageSessionHost::start()
{
    replace();
}

void PageSessionHost::reload()
{
    if (m_reloadQueued)
        return;
    m_reloadQueued = true;
    // Not from inside the old session's own call stack: on the next turn of the loop.
    QTimer::singleShot(0, this, [this] {
        m_reloadQueued = false;
        replace();
    });
}

void PageSessionHost::replace()
{
    if (m_session) {
        emit sessionEnding(m_session);
        delete m_session; // closes the connection after the queued writes
    }
    m_session = new PageSession(this);
    connect(m_session, &PageSession::reloadRequested, this, &PageSessionHost::reload);
    emit sessionStarted(m_session);
    if (m_boot)
        m_boot(*m_session);
}
