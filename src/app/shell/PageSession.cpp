/*
 * Builds the shell's stores in dependency order, publishes the session as the current one, and on
 * destruction takes them down in reverse before closing the database. The connection stays unset
 * until openDatabase(). The boot checks then pick the first route, and money formatting looks up
 * the current session's settings on each call.
 */
#include "app/shell/PageSession.h"

#include "app/data/QueryBuilder.h"
#include "app/i18n/QtTranslations.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PasswordHasher.h"
#include "app/shell/Router.h"
#include "app/shell/SessionStorage.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"

#include <QGuiApplication>
#include <QTimer>

#include <atomic>

namespace {
std::atomic<PageSession *> currentSession{nullptr};

// Money is formatted with the running session's settings.
std::optional<ShopMoney> currentShopMoney()
{
    PageSession *session = PageSession::current();
    if (!session)
        return std::nullopt;
    return ShopMoney{session->settings().roundingDigits(), session->settings().currency()};
}
}

PageSession::PageSession(QObject *parent)
    : QObject(parent), m_localStorage(LocalStorage::shared()), m_sessionStorage(SessionStorage::shared())
{
    m_tool = new ToolStore(m_localStorage, this);
    m_auth = new AuthStore(m_localStorage, PasswordHasher::standard(), this);
    // Captured by value, so the settings store's permission check needs no session; it stays valid
    // because the destructor deletes the settings before the auth store.
    AuthStore *auth = m_auth;
    m_settings = new SettingStore([auth](const QString &permission) { return auth->hasPermission(permission); }, this);
    m_branches = new BranchStore(m_localStorage, *m_auth, *m_settings, this);
    m_auth->setBranchStore(m_branches);
    m_router = new Router(*m_auth, *m_settings, *m_tool, m_sessionStorage, this);
    connect(m_router, &Router::reloadRequested, this, &PageSession::reload);
    setShopMoneySource(&currentShopMoney);

    const QString locale = m_tool->effectiveLocale();
    Translator::instance().setLocale(locale);
    QtTranslations::install(locale);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // Published last, so current() does not hand out a session whose stores are still being built.
    currentSession.store(this);
}

PageSession::~PageSession()
{
    // The timers themselves are deleted later, by QObject's destructor, so they are stopped first
    // and cannot fire into deleted stores.
    for (QTimer *timer : findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
        timer->stop();
    // Other subsystems' stores may use the shell's stores: they go first.
    qDeleteAll(m_stores);
    m_stores.clear();
    delete m_router;
    delete m_branches;
    // The auth store still points at the branch store just deleted, so the link is cut before
    // anything else is torn down.
    m_auth->setBranchStore(nullptr);
    delete m_settings;
    delete m_auth;
    delete m_tool;
    m_connection.reset();
    // Lets the writes already queued finish, then closes the database.
    QueryBuilder::close();
    PageSession *self = this;
    // Clears the pointer only if it still names this session, so another session's registration
    // survives.
    currentSession.compare_exchange_strong(self, nullptr);
}

PageSession *PageSession::current()
{
    return currentSession.load();
}

void PageSession::openDatabase()
{
    m_connection = QueryBuilder::open();
}

Translator &PageSession::translator() const
{
    return Translator::instance();
}

bool PageSession::checkStoredUser()
{
    if (m_auth->verifyStoredSession())
        return true;
    m_initialRoute = QStringLiteral("login");
    return false;
}

bool PageSession::ensureAdminAccount()
{
    if (AuthStore::hasAdminAccount())
        return true;
    m_auth->clearLocalSession();
    // Replaces the login route that checkStoredUser() may have set; in the opposite order a failed
    // session check would put login back.
    m_initialRoute = QStringLiteral("register");
    return false;
}

QTimer *PageSession::addTimer(int intervalMs, std::function<void()> onTimeout, bool singleShot)
{
    auto *timer = new QTimer(this);
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    connect(timer, &QTimer::timeout, this, std::move(onTimeout));
    timer->start();
    return timer;
}

void PageSession::reload()
{
    emit reloadRequested();
}
