#include "app/shell/ui/root/PageRoot.h"

#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SessionStorage.h"
#include "app/shell/ui/boot/BootSequence.h"
#include "app/shell/ui/boot/LoaderOverlay.h"
#include "app/shell/boot/LoaderPrefs.h"
#include "app/shell/Router.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/RouterView.h"
#include "app/shell/ui/pages/ShellRoutes.h"
#include "app/shell/ui/layout/AppLogo.h"
#include "app/shell/ui/LockWaitIndicator.h"
#include "app/shell/ui/theme/ToolsButton.h"
#include "host/platform/MotionPreference.h"
#include "app/shell/ui/root/FirstPaintProbe.h"
#include "app/shell/ui/root/SubsystemPages.h"

#include <QPainter>
#include <QVBoxLayout>

PageRoot::PageRoot(QWidget *parent)
    : QWidget(parent), m_sessions([this](PageSession &session) { boot(session); })
{
    connect(&m_sessions, &PageSessionHost::sessionEnding, this, [this] {
        // The outlet's pages use the session's stores: they go before it does.
        delete m_tools;
        delete m_view;
        delete m_loader;
    });
    // The window's first frame is the loader's background, drawn without a font: the first
    // text laid out loads the system's font database (tens of milliseconds), so the loader's
    // texts, the session with its stores, the pages and the boot follow on the first turn of
    // the event loop, once the window is up. So do the page's own widgets: the frame needs
    // none of them, and each first use of a piece of code costs the window time.
    m_background = LoaderPrefs::read(LocalStorage::shared(), SessionStorage::shared()).background();
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Before the first session: a store waiting for another program's lock during the
            // boot already keeps the window alive.
            new LockWaitIndicator(this);
            auto *layout = new QVBoxLayout(this);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            static const bool pagesRegistered = (registerShellPages(), registerSubsystemPages(), true);
            Q_UNUSED(pagesRegistered);
            m_sessions.start();
        },
        Qt::QueuedConnection);
}

PageRoot::~PageRoot()
{
    // The session host still reports its last session ending while it is destroyed, after
    // this object's members are gone: drop the outlet now and stop listening.
    disconnect(&m_sessions, nullptr, this, nullptr);
    delete m_tools;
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

ToolsButton *PageRoot::toolsButton() const
{
    return m_tools;
}

void PageRoot::boot(PageSession &session)
{
    const LoaderPrefs prefs = LoaderPrefs::read(LocalStorage::shared(), SessionStorage::shared());
    m_background = prefs.background();
    m_loader = new LoaderOverlay(prefs, this);
    m_loader->show();
    m_loader->raise();
    auto *sequence = new BootSequence(session, m_loader, &session);
    sequence->setMount([this, sequence](PageSession &booted) {
        // Read at every boot, so a changed system setting applies from the next reload on;
        // only now, so that the answer (another program's) comes in while the database opens.
        m_reducedMotion = MotionPreference::reduced();
        AppLogo::setReducedMotion(m_reducedMotion);
        sequence->setReducedMotion(m_reducedMotion);
        mount(booted);
    });
    sequence->start();
}

void PageRoot::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_background);
}

void PageRoot::mount(PageSession &session)
{
    m_view = new RouterView(session, this);
    layout()->addWidget(m_view);
    Router &router = session.router();
    m_tools = new ToolsButton(this, session.tool(), [&router] { router.reloadKeepingRoute(); });
    m_tools->setReducedMotion(m_reducedMotion);
    m_tools->show();
    // The button stays above the bottom bar of the small-screen frame while that shows.
    auto follow = [this](QWidget *page) {
        auto *frame = page ? (qobject_cast<DashboardLayout *>(page) ? qobject_cast<DashboardLayout *>(page)
                                                                      : page->findChild<DashboardLayout *>())
                           : nullptr;
        if (m_tools) {
            m_tools->setBottomInset(frame ? frame->bottomInset() : 0);
            m_tools->keepClearOf(ToolsButton::markedIn(page));
        }
        if (frame)
            connect(frame, &DashboardLayout::bottomInsetChanged, m_tools, &ToolsButton::setBottomInset,
                    Qt::UniqueConnection);
    };
    connect(m_view, &RouterView::pageChanged, this, follow);
    follow(m_view->page());
    if (m_view->page())
        FirstPaintProbe::watch(m_view->page());
    else
        connect(m_view, &RouterView::pageChanged, this, &FirstPaintProbe::watch);
    if (m_loader)
        m_loader->raise(); // it fades out over the mounted page
}
