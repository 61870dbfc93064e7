/*
 * Turns a request to go somewhere into a history entry and, later, a page widget. Pushes, replaces
 * and moves through history all end in navigate, which passes the target to guard, records the
 * location guard returns and announces it through navigated. Building the widget is a separate
 * step: createPage reads the current location and checks the rights again before it runs a
 * registered factory. The page registry is shared by the whole process behind one mutex, while the
 * history and its index belong to each router.
 */
#include "app/shell/Router.h"

#include "app/core/AppError.h"
#include "app/rules/FailureText.h"
#include "app/shell/AuthStore.h"
#include "app/shell/SessionStorage.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace {

// Redirect hops a single navigation may take before it is abandoned (a guard loop).
constexpr int MaxRedirects = 10;

// One mutex guards both the page table and the no-access factory. It is not recursive, so code
// that holds it must not call pageRights, pageFactory or mayOpen, which take it themselves.
std::mutex &factoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A default-constructed entry stands for an unregistered route: no rights, an empty factory and
// the NoAccessPage refusal. The lookups rely on this, because QHash::value returns such an entry
// for a missing key.
struct PageEntry
{
    QStringList rights;
    PageFactory factory;
    PageRefusal refusal = PageRefusal::NoAccessPage;
};

// Callers hold factoryMutex() for as long as they use the reference. The table is built on first
// use, so a registration made during static initialisation already finds it constructed.
QHash<QString, PageEntry> &factories()
{
    static QHash<QString, PageEntry> table;
    return table;
}

PageFactory &noAccessFactory()
{
    static PageFactory factory;
    return factory;
}

// An unknown or empty location gives an empty path. The first navigation, which has no previous
// location, therefore counts as a path change.
QString pathOf(const RouteLocation &location)
{
    const RouteDef *route = Router::find(location.name);
    return route ? route->path : QString();
}

} // namespace

// Each id here also becomes a route: "vat" gives the route "reports.vat" at "/reports/vat". Adding
// an id adds its route, but its page still has to be registered.
const QStringList &Router::REPORT_IDS()
{
    static const QStringList ids{
        QStringLiteral("daily-sales"),     QStringLiteral("product-sales"), QStringLiteral("profit"),
        QStringLiteral("current-stock"),   QStringLiteral("low-stock"),     QStringLiteral("near-expiry"),
        QStringLiteral("customer-due"),    QStringLiteral("supplier-due"),  QStringLiteral("cash-register"),
        QStringLiteral("expense"),         QStringLiteral("vat"),           QStringLiteral("purchase"),
        QStringLiteral("sales-return"),    QStringLiteral("payment-methods"), QStringLiteral("deliveries"),
        QStringLiteral("marketers"),       QStringLiteral("partners"),      QStringLiteral("representatives"),
        QStringLiteral("offers"),          QStringLiteral("tables"),
    };
    return ids;
}

// Built once on the first call and constant afterwards. find and findByPath return pointers into
// this list, so nothing may add or move entries later.
const QList<RouteDef> &Router::routes()
{
    static const QList<RouteDef> table = [] {
        auto page = [](const char *name, const char *path, RouteAuth auth = RouteAuth::Required) {
            return RouteDef{QLatin1String(name), QLatin1String(path), auth, {}, {}, {}};
        };
        QList<RouteDef> list{
            page("login", "/", RouteAuth::Guest),
            page("register", "/register", RouteAuth::Guest),
            page("forgot-password", "/forgot-password", RouteAuth::Guest),
            page("welcome", "/welcome"),
            page("profile", "/profile"),
            RouteDef{QStringLiteral("change-password"), QStringLiteral("/change-password"), RouteAuth::None,
                     QStringLiteral("profile"), QStringLiteral("#password"), {}},
            page("home", "/home"),
            page("menu.index", "/menu"),
            page("users.index", "/users"),
            page("roles.index", "/roles"),
            page("representatives.index", "/representatives"),
            page("customers.index", "/customers"),
            page("suppliers.index", "/suppliers"),
            page("deliveries.index", "/deliveries"),
            page("marketers.index", "/marketers"),
            page("partners.index", "/partners"),
            page("products.index", "/products"),
            page("barcode-labels.index", "/barcode-labels"),
            page("catalog.index", "/catalog"),
            page("categories.index", "/categories"),
            page("units.index", "/units"),
            page("tax-rates.index", "/tax-rates"),
            page("brands.index", "/brands"),
            page("warranties.index", "/warranties"),
            page("variation-attributes.index", "/variation-attributes"),
            page("modifiers.index", "/modifiers"),
            page("installment-plans.index", "/installment-plans"),
            page("offers.index", "/offers"),
            page("tables.index", "/tables"),
            page("stock-movements.index", "/stock-movements"),
            page("branches.index", "/branches"),
            page("purchases.index", "/purchases"),
            page("expenses.index", "/expenses"),
            page("vouchers.index", "/vouchers"),
            page("account-statement.index", "/account-statement"),
            page("pos.modern", "/pos/modern"),
            page("sales.index", "/sales"),
            page("sales-returns.index", "/sales-returns"),
            page("purchases-returns.index", "/purchases-returns"),
            page("shifts.index", "/shifts"),
            page("settings.index", "/settings"),
            page("invoice-options.index", "/settings/invoice-options"),
            page("system-settings.index", "/settings/system"),
            page("digital-scales.index", "/settings/digital-scales"),
            page("category-printers.index", "/settings/category-printers"),
            page("expense-categories.index", "/settings/expense-categories"),
            page("backups.index", "/settings/backups"),
            page("whatsapp.index", "/settings/whatsapp"),
        };
        for (const QString &id : REPORT_IDS())
            list.append(RouteDef{QStringLiteral("reports.") + id, QStringLiteral("/reports/") + id,
                                 RouteAuth::Required, {}, {}, id});
        return list;
    }();
    return table;
}

// The index maps a name to its position in routes(). Names must be unique: with two equal names
// the later entry would hide the earlier one, because insert overwrites.
const RouteDef *Router::find(const QString &name)
{
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> map;
        for (qsizetype i = 0; i < routes().size(); ++i)
            map.insert(routes().at(i).name, i);
        return map;
    }();
    const auto it = index.constFind(name);
    return it == index.constEnd() ? nullptr : &routes().at(*it);
}

// Compares the whole path exactly and returns the first match, so "/sales/" does not find
// "/sales".
const RouteDef *Router::findByPath(const QString &path)
{
    for (const RouteDef &route : routes())
        if (route.path == path)
            return &route;
    return nullptr;
}

// Registering a name again replaces its earlier rights, factory and refusal together. The name is
// not checked against the route table here.
void Router::registerPage(const QString &routeName, const QStringList &rights, PageFactory factory, PageRefusal refusal)
{
    std::lock_guard lock(factoryMutex());
    factories().insert(routeName, PageEntry{rights, std::move(factory), refusal});
}

// Returns a copy, so the caller can run the factory after the lock is released. It is empty when
// the route has no registered page.
PageFactory Router::pageFactory(const QString &routeName)
{
    std::lock_guard lock(factoryMutex());
    return factories().value(routeName).factory;
}

QStringList Router::pageRights(const QString &routeName)
{
    std::lock_guard lock(factoryMutex());
    return factories().value(routeName).rights;
}

void Router::registerNoAccessPage(PageFactory factory)
{
    std::lock_guard lock(factoryMutex());
    noAccessFactory() = std::move(factory);
}

// Holding one of the rights is enough. The empty list is answered before the login check, so a
// page without rights, or one that is not registered, gives true even with nobody signed in;
// keeping signed-out users away is the job of the session rule in guard.
bool Router::mayOpen(const QString &routeName) const
{
    const QStringList rights = pageRights(routeName);
    if (rights.isEmpty())
        return true;
    if (!m_auth.isLoggedIn())
        return false;
    for (const QString &right : rights)
        if (m_auth.hasPermission(right))
            return true;
    return false;
}

// Keeps references to the four stores, so they must outlive the router. The history starts empty
// with the index at -1, which makes current() invalid until the first navigation.
Router::Router(AuthStore &auth, SettingStore &settings, ToolStore &tool, SessionStorage &sessionStorage,
               QObject *parent)
    : QObject(parent), m_auth(auth), m_settings(settings), m_tool(tool), m_sessionStorage(sessionStorage)
{
}

void Router::start(const RouteLocation &initial)
{
    navigate(initial.isValid() ? initial : RouteLocation{QStringLiteral("login"), {}, {}, {}}, Mode::Push);
    // Set after navigate returns, so a slot called directly by the first navigated signal still
    // sees isReady() as false. It becomes true even when that navigation was refused.
    m_ready = true;
}

bool Router::push(const RouteLocation &target)
{
    return navigate(target, Mode::Push);
}

bool Router::push(const QString &name, const QVariantMap &params, const QVariantMap &query, const QString &hash)
{
    return push(RouteLocation{name, params, query, hash});
}

bool Router::replace(const RouteLocation &target)
{
    return navigate(target, Mode::Replace);
}

bool Router::replace(const QString &name, const QVariantMap &params, const QVariantMap &query, const QString &hash)
{
    return replace(RouteLocation{name, params, query, hash});
}

// The index is not moved here. The entry goes through the guard again first, since the session may
// have ended since it was visited.
void Router::back()
{
    if (canGoBack())
        navigate(m_history.at(m_index - 1), Mode::Traverse);
}

void Router::forward()
{
    if (canGoForward())
        navigate(m_history.at(m_index + 1), Mode::Traverse);
}

RouteLocation Router::current() const
{
    return m_index >= 0 && m_index < m_history.size() ? m_history.at(m_index) : RouteLocation{};
}

// Each pass judges one target; a rule that redirects replaces `target` and starts over, so the new
// target faces all the rules too. An empty result tells navigate to stay put. For example, a
// signed-out user opening "change-password" goes to "profile" in the first pass, to "login" in the
// second, and the third pass accepts "login".
RouteLocation Router::guard(RouteLocation target)
{
    // Hops 0 to 10 make eleven passes: ten redirects are allowed and the target of the tenth is
    // still judged. An eleventh redirect leaves the loop and abandons the navigation.
    for (int hop = 0; hop <= MaxRedirects; ++hop) {
        const RouteDef *route = find(target.name);
        if (!route)
            return {};
        if (!route->redirectTo.isEmpty()) {
            // The params and query of the request carry over, but its fragment gives way to the
            // one in the table entry.
            target = RouteLocation{route->redirectTo, target.params, target.query, route->redirectHash};
            continue;
        }
        // 1. An expired session is signed out and never reaches its target.
        if (m_auth.isLoggedIn() && m_auth.isTokenExpired()) {
            try {
                m_auth.logout();
            } catch (const std::exception &error) {
                const QString message = FailureText::forUser(error);
                if (m_alert)
                    m_alert(message);
                else
                    qWarning("sign-out failed: %s", qPrintable(message));
                // Without this the session could still be signed in and expired on the pass for
                // `login`, and the sign-out with its alert would run a second time.
                m_auth.clearLocalSession();
            }
            if (target.name == QLatin1String("login"))
                return target;
            // Nothing of the requested location is carried along to `login`.
            target = RouteLocation{QStringLiteral("login"), {}, {}, {}};
            continue;
        }
        // 2. and 3.
        if (route->auth == RouteAuth::Required && !m_auth.isLoggedIn()) {
            target = RouteLocation{QStringLiteral("login"), {}, {}, {}};
            continue;
        }
        if (route->auth == RouteAuth::Guest && m_auth.isLoggedIn()) {
            // `home` is judged in the next pass like any other target, so an administrator who is
            // not set up still ends at `welcome`, and a cashier may end at the till.
            target = RouteLocation{QStringLiteral("home"), {}, {}, {}};
            continue;
        }
        // 4. An administrator goes through onboarding once.
        if (m_auth.isLoggedIn() && m_auth.isAdmin()) {
            // load() returns at once when the settings are already in memory, so this reads the
            // database only until one load has succeeded. After a failure the next pass or
            // navigation tries again.
            try {
                m_settings.load();
            } catch (const std::exception &error) {
                // The shop's state stays as last read; the page shows the database error.
                qWarning("router: cannot load the settings: %s", error.what());
            }
            // The two tests below need opposite onboarding states, so they cannot send an
            // administrator back and forth between `welcome` and `home`.
            const bool toWelcome = target.name == QLatin1String("welcome");
            if (!m_settings.isOnboarded() && !toWelcome) {
                target = RouteLocation{QStringLiteral("welcome"), {}, {}, {}};
                continue;
            }
            if (m_settings.isOnboarded() && toWelcome) {
                target = RouteLocation{QStringLiteral("home"), {}, {}, {}};
                continue;
            }
        }
        // 5. A cashier without the dashboard lands on the till.
        if (target.name == QLatin1String("home") && m_auth.isLoggedIn() && !m_auth.hasPermission(QStringLiteral("home.view"))
            && m_auth.hasPermission(QStringLiteral("pos.use"))) {
            target = RouteLocation{QStringLiteral("pos.modern"), {}, {}, {}};
            continue;
        }
        // 6. A page that sends users without its rights home.
        if (m_auth.isLoggedIn() && target.name != QLatin1String("home") && !mayOpen(target.name)) {
            // `home` is left out of this rule because sending it to itself would use up all the
            // redirects. Pages with the other refusal are entered as usual, and createPage puts
            // the no-access page in their place.
            bool home = false;
            {
                // mayOpen locks the same mutex, so this lock can be taken only after that call has
                // returned.
                std::lock_guard lock(factoryMutex());
                home = factories().value(target.name).refusal == PageRefusal::Home;
            }
            if (home) {
                target = RouteLocation{QStringLiteral("home"), {}, {}, {}};
                continue;
            }
        }
        return target;
    }
    qWarning("router: navigation abandoned after %d redirects", MaxRedirects);
    return {};
}

// The history changes only after the guard has returned a valid location. A result of true means
// the router settled somewhere, not that it reached the request: pushing "home" while signed out
// returns true with "login" as the current route.
bool Router::navigate(RouteLocation target, Mode mode)
{
    if (!find(target.name)) {
        qWarning("router: unknown route %s", qPrintable(target.name));
        return false;
    }
    // Going to where the page already is changes nothing (no guard, no new page).
    if (mode != Mode::Traverse && m_ready && target == current())
        return true;
    const RouteLocation resolved = guard(std::move(target));
    if (!resolved.isValid())
        return false;
    // Copied before the history changes, because current() names the new entry afterwards.
    const RouteLocation from = current();
    if (mode == Mode::Traverse) {
        // Back/forward: move to the matching entry when it is the one resolved, else record
        // the guard's destination in its place.
        const qsizetype wanted = m_history.indexOf(resolved);
        if (wanted >= 0)
            m_index = wanted;
        else
            m_history[m_index] = resolved;
    } else if (mode == Mode::Replace && m_index >= 0) {
        // A replace with no entry yet takes the push branch instead, as there is nothing at index
        // -1 to overwrite.
        m_history[m_index] = resolved;
    } else {
        // Drops the forward entries before adding the new one. With A, B, C and the index at 0,
        // pushing D keeps A, appends D and moves the index to 1. With an empty history the size
        // becomes 0 first.
        m_history.resize(m_index + 1);
        m_history.append(resolved);
        m_index = m_history.size() - 1;
    }
    // Comes after the index has moved, so a slot that calls current() or createPage() works with
    // the new location.
    afterEach(resolved, from);
    return true;
}

void Router::afterEach(const RouteLocation &to, const RouteLocation &from)
{
    m_tool.setLastRoute(to.name);
    // Compares paths rather than whole locations: a new query or fragment on the same route still
    // emits the signal, but with pathChanged false.
    emit navigated(to, from, pathOf(to) != pathOf(from));
}

// Copies the entry and the no-access factory under the lock and runs them after releasing it, so a
// page builder may use the registry itself without a deadlock. The result is nullptr for an
// unregistered route, and also for a refused user when no no-access page is registered.
QWidget *Router::createPage(PageSession &session, QWidget *parent) const
{
    const RouteLocation location = current();
    PageEntry entry;
    PageFactory refused;
    {
        std::lock_guard lock(factoryMutex());
        entry = factories().value(location.name);
        refused = noAccessFactory();
    }
    if (!entry.factory)
        return nullptr;
    if (!mayOpen(location.name)) {
        // Nothing of the page is built, so none of its reads runs for this user.
        return refused ? refused(session, location, parent) : nullptr;
    }
    return entry.factory(session, location, parent);
}

void Router::reloadKeepingRoute()
{
    const RouteLocation location = current();
    if (location.isValid()) {
        // The fragment is not stored, so "profile" with "#password" reopens as plain "profile".
        // Params and query pass through JSON text and should hold only values JSON can express.
        const QJsonObject kept{{"name", location.name},
                               {"params", QJsonObject::fromVariantMap(location.params)},
                               {"query", QJsonObject::fromVariantMap(location.query)}};
        m_sessionStorage.setItem(QLatin1String(ReloadRouteKey),
                                 QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact)));
    }
    // Emitted after the item is written, so that the reload finds it. Without a valid current
    // route nothing is stored, but the reload is still requested.
    emit reloadRequested();
}

void Router::restoreReloadRoute()
{
    const QString stored = m_sessionStorage.getItem(QLatin1String(ReloadRouteKey));
    if (stored.isNull())
        return;
    // Removed before the text is parsed or used, so a damaged record or a refused route is tried
    // once and not again on each load.
    m_sessionStorage.removeItem(QLatin1String(ReloadRouteKey));
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject kept = document.object();
    const QString name = kept.value(QLatin1String("name")).toString();
    // A name that has left the route table is dropped quietly here; navigate would log a warning
    // for it.
    if (!find(name))
        return;
    // Replaces the entry that start() made, so going back does not lead to that first page.
    replace(RouteLocation{name, kept.value(QLatin1String("params")).toObject().toVariantMap(),
                          kept.value(QLatin1String("query")).toObject().toVariantMap(), {}});
}
