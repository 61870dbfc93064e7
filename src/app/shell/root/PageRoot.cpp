#include "app/shell/root/PageRoot.h"

#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SessionStorage.h"
#include "app/shell/ui/boot/BootSequence.h"
#include "app/shell/ui/boot/LoaderOverlay.h"
#include "app/shell/boot/LoaderPrefs.h"
#include "app/shell/layout/RouterView.h"
#include "app/shell/pages/ShellPages.h"

#include <QVBoxLayout>

PageRoot::PageRoot(QWidget *parent)
    : QWidget(parent), m_sessions([this](PageSession &session) { boot(session); })
{
    static const bool pagesRegistered = (registerShellPages(), true);
    Q_UNUSED(pagesRegistered);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&m_sessions, &PageSessionHost::sessionEnding, this, [this] {
        // The outlet's pages use the session's stores: they go before it does.
        delete m_view;
        delete m_loader;
    });
    m_sessions.start();
}

PageRoot::~PageRoot()
{
    // The session host still reports its last session ending while it is destroyed, after
    // this object's members are gone: drop the outlet now and stop listening.
    disconnect(&m_sessions, nullptr, this, nullptr);
    delete m_view;
    delete m_loader;
}

PageSession *PageRoot::session() const
{
    return m_sessions.session();
}

RouterView *PageRoot::view() const
{
    return m_view;
}

void PageRoot::boot(PageSession &session)
{
    m_loader = new LoaderOverlay(LoaderPrefs::read(LocalStorage::shared(), SessionStorage::shared()), this);
    m_loader->show();
    m_loader->raise();
    auto *sequence = new BootSequence(session, m_loader, &session);
    sequence->setMount([this](PageSession &booted) { mount(booted); });
    sequence->start();
}

void PageRoot::mount(PageSession &session)
{
    m_view = new RouterView(session, this);
    layout()->addWidget(m_view);
    if (m_loader)
        m_loader->raise(); // it fades out over the mounted page
}
