#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>

class AuthStore;
class BranchStore;
class LocalStorage;
class QTimer;
class QueuedConnection;
class Router;
class SessionStorage;
class SettingStore;
class ToolStore;
class Translator;

// What one page load owns: the database connection, every store, the router, the
// translations and the session's timers. A reload destroys the session (closing the
// connection after the writes already queued) and a new one is booted behind the loader
// (PageSessionHost). Local storage and session storage outlive sessions.
//
// Construction creates the stores and the router and sets the language from the device
// preferences; it touches no database. The boot then calls, in order: openDatabase()
// (and the migrations), settings().load(), checkStoredUser(), ensureAdminAccount(),
// branches().loadForUser() when signed in, router().start(...), restoreReloadRoute().
class PageSession : public QObject
{
    Q_OBJECT
public:
    explicit PageSession(QObject *parent = nullptr);
    ~PageSession() override;

    // The session of the running page load (nullptr between sessions).
    static PageSession *current();

    // Opens the shared connection (QueryBuilder::open). Errors propagate.
    void openDatabase();
    std::shared_ptr<QueuedConnection> connection() const { return m_connection; }

    LocalStorage &localStorage() const { return m_localStorage; }
    SessionStorage &sessionStorage() const { return m_sessionStorage; }
    Translator &translator() const;
    ToolStore &tool() const { return *m_tool; }
    AuthStore &auth() const { return *m_auth; }
    SettingStore &settings() const { return *m_settings; }
    BranchStore &branches() const { return *m_branches; }
    Router &router() const { return *m_router; }

    // Boot step: a stored session whose user row is gone (or does not hold up) is cleared
    // and the first route becomes `login`. Returns whether a session remains.
    bool checkStoredUser();
    // Boot step: without any administrator, local storage is cleared except the device
    // keys and the first route becomes `register`. Returns whether an administrator exists.
    bool ensureAdminAccount();
    // Where the boot's first navigation goes (`login`, or `register` after the step above).
    QString initialRouteName() const { return m_initialRoute; }

    // Other subsystems' stores, created on first use and owned by the session:
    // session.store<ShiftStore>() constructs ShiftStore(PageSession &, QObject *parent).
    template <class Store>
    Store &store()
    {
        const std::type_index key(typeid(Store));
        if (QObject *existing = m_stores.value(key))
            return *static_cast<Store *>(existing);
        auto *created = new Store(*this, this);
        m_stores.insert(key, created);
        return *created;
    }

    // A timer owned by the session, stopped and deleted with it.
    QTimer *addTimer(int intervalMs, std::function<void()> onTimeout, bool singleShot = false);

    // Asks for a reload (the host destroys this session and boots a new one).
    void reload();

signals:
    void reloadRequested();

private:
    LocalStorage &m_localStorage;
    SessionStorage &m_sessionStorage;
    ToolStore *m_tool = nullptr;
    AuthStore *m_auth = nullptr;
    SettingStore *m_settings = nullptr;
    BranchStore *m_branches = nullptr;
    Router *m_router = nullptr;
    std::shared_ptr<QueuedConnection> m_connection;
    QHash<std::type_index, QObject *> m_stores;
    QString m_initialRoute = QStringLiteral("login");
};
