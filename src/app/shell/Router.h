#pragma once

#include "app/shell/Route.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class AuthStore;
class SessionStorage;
class SettingStore;
class ToolStore;

// Names, paths and session rules of every page, the guard that runs before each
// navigation, and an in-memory history that starts at `login` on every page load.
//
// Guard rules, in order (the first that applies decides; a redirect is a new navigation
// that passes the guard again):
//  1. signed in and the session expired: sign out and go to `login` (when the sign-out
//     fails, alert its error, forget the session on this device, and still go to `login`);
//  2. the target needs a session and nobody is signed in: `login`;
//  3. the target is for signed-out users and somebody is signed in: `home`;
//  4. an administrator: load the settings; not set up and not going to `welcome`:
//     `welcome`; set up and going to `welcome`: `home`;
//  5. going to `home` without `home.view` but with `pos.use`: `pos.modern`;
//  6. going to a page registered to send users without its rights home, without them: `home`;
//  7. enter the target.
class Router : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ReloadRouteKey = "reloadRoute";

    Router(AuthStore &auth, SettingStore &settings, ToolStore &tool, SessionStorage &sessionStorage,
           QObject *parent = nullptr);

    // --- the route table --------------------------------------------------------------
    static const QList<RouteDef> &routes();
    // nullptr for an unknown name.
    static const RouteDef *find(const QString &name);
    static const RouteDef *findByPath(const QString &path);
    // The 20 report ids in catalogue order ("daily-sales" ... "tables").
    static const QStringList &REPORT_IDS();

    // Screens register their page builders once (process-wide; they outlive sessions),
    // each with the rights that open it: the user must hold one of `rights` (the right of
    // the page's menu entry; an empty list for pages every signed-in user may open). A user
    // without them gets the no-access page, and the page's own builder never runs.
    static void registerPage(const QString &routeName, const QStringList &rights, PageFactory factory,
                             PageRefusal refusal = PageRefusal::NoAccessPage);
    static PageFactory pageFactory(const QString &routeName);
    // The rights a registered page was given (empty for an unknown route).
    static QStringList pageRights(const QString &routeName);
    // What a user without a page's rights sees instead (the shell's pages register it).
    static void registerNoAccessPage(PageFactory factory);
    // Whether the signed-in user may open the page of `routeName`.
    bool mayOpen(const QString &routeName) const;

    // --- navigation -------------------------------------------------------------------
    // The first navigation of the page load: to `initial` (`login` unless the boot sent
    // the page elsewhere) through the guard. isReady() is true afterwards.
    void start(const RouteLocation &initial = {QStringLiteral("login"), {}, {}, {}});
    bool isReady() const { return m_ready; }

    // Navigate by name; return false when the name is unknown (the router stays). Going to
    // the current location again is a no-op.
    bool push(const RouteLocation &target);
    bool push(const QString &name, const QVariantMap &params = {}, const QVariantMap &query = {},
              const QString &hash = {});
    bool replace(const RouteLocation &target);
    bool replace(const QString &name, const QVariantMap &params = {}, const QVariantMap &query = {},
                 const QString &hash = {});
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index + 1 < m_history.size(); }
    void back();
    void forward();

    RouteLocation current() const;
    const RouteDef *currentRoute() const { return find(current().name); }
    const QList<RouteLocation> &history() const { return m_history; }

    // Builds the current route's page (nullptr when no screen registered one), or the
    // no-access page when the user lacks the page's rights.
    QWidget *createPage(PageSession &session, QWidget *parent) const;

    // Keeps the current route in session storage and asks for a reload.
    void reloadKeepingRoute();
    // After the boot: reopens a kept route once (through the guard); bad data is ignored.
    void restoreReloadRoute();

    // Shows a plain alert (the guard's failed sign-out). Without one, a warning is logged.
    void setAlertHandler(std::function<void(const QString &message)> handler) { m_alert = std::move(handler); }

signals:
    // After every navigation (afterEach); `pathChanged` tells the layout to scroll up.
    void navigated(const RouteLocation &to, const RouteLocation &from, bool pathChanged);
    // reloadKeepingRoute asks the page session for a reload.
    void reloadRequested();

private:
    enum class Mode { Push, Replace, Traverse };
    bool navigate(RouteLocation target, Mode mode);
    // The target after the guard rules (and redirect entries) have run.
    RouteLocation guard(RouteLocation target);
    void afterEach(const RouteLocation &to, const RouteLocation &from);

    AuthStore &m_auth;
    SettingStore &m_settings;
    ToolStore &m_tool;
    SessionStorage &m_sessionStorage;
    QList<RouteLocation> m_history;
    qsizetype m_index = -1;
    bool m_ready = false;
    std::function<void(const QString &)> m_alert;
};
