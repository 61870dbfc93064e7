#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class PageSession;

// Owns the current page session and replaces it on reload: the old session is destroyed
// first (its connection closed after the queued writes), then a new one is created and
// handed to the boot function.
class PageSessionHost : public QObject
{
    Q_OBJECT
public:
    using BootFunction = std::function<void(PageSession &session)>;

    explicit PageSessionHost(BootFunction boot, QObject *parent = nullptr);
    ~PageSessionHost() override;

    PageSession *session() const { return m_session; }
    // Creates the first session and boots it.
    void start();
    // Replaces the session on the next turn of the event loop.
    void reload();

signals:
    // Emitted before the old session is destroyed: drop every widget that uses it.
    void sessionEnding(PageSession *session);
    void sessionStarted(PageSession *session);

private:
    void replace();

    BootFunction m_boot;
    QPointer<PageSession> m_session;
    bool m_reloadQueued = false;
};
