/*
 * Builds the application's shell for a screen test and takes it down again. The constructor
 * prepares storage, database, theme and pages; a test then adds its users and settings, and show()
 * settles the stored user, starts the router and opens the outlet. Language, mode, layout
 * direction and the current toast service are process-wide, so two fixtures alive at once would
 * overwrite each other's.
 */
#pragma once

#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/BcryptHasher.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/layout/AppLogo.h"
#include "app/shell/ui/layout/RouterView.h"
#include "app/shell/ui/pages/ShellRoutes.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "app/shell/ui/ToastService.h"
#include "support/TestDataDir.h"

#include <QApplication>
#include <QTest>

#include <memory>

// A migrated database in a temporary folder, a page session in the given language and
// mode with the theme applied, and the router's outlet in a window of the given size.
class ScreenFixture
{
public:
    explicit ScreenFixture(const QString &locale = QStringLiteral("ar"), const QString &mode = QStringLiteral("light"))
    {
        AppLogo::setReducedMotion(true);
        // Local storage is shared by the whole process: what an earlier test left is cleared, and
        // language and mode are written before the session that is to start with them.
        LocalStorage::shared().clear();
        LocalStorage::shared().setItem(QStringLiteral("locale"), locale);
        LocalStorage::shared().setItem(QStringLiteral("mode"), mode);
        session = std::make_unique<PageSession>();
        session->openDatabase();
        // The tables must exist before the settings are loaded at the end of the constructor.
        MigrationRunner::migrate();
        ToolStore &tool = session->tool();
        ThemeManager::apply(tool.effectiveTheme(), tool.effectiveColorName(), tool.mode());
        QGuiApplication::setLayoutDirection(tool.isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        toasts = std::make_unique<ToastService>();
        ToastService::setCurrent(toasts.get());
        registerShellPages();
        session->settings().load();
    }
    ~ScreenFixture()
    {
        // The view goes first because it was built on the session. The session must be gone before
        // the members are destroyed: m_dir, declared last, is destroyed first, and it holds the
        // data folder.
        view.reset();
        ToastService::setCurrent(nullptr);
        toasts.reset();
        session.reset();
        LocalStorage::shared().clear();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Starts the router the way the boot does and shows the outlet.
    RouterView &show(const QSize &size = QSize(1280, 800))
    {
        // The account steps come before the start route is asked for, so a test signs in or adds
        // users before calling show().
        session->checkStoredUser();
        session->ensureAdminAccount();
        if (session->auth().isLoggedIn())
            session->branches().loadForUser();
        session->router().start(RouteLocation{session->initialRouteName(), {}, {}, {}});
        view = std::make_unique<RouterView>(*session);
        view->resize(size);
        view->show();
        // Lets the pending show and layout events run, so the caller gets a view that has been
        // laid out.
        QApplication::processEvents();
        return *view;
    }

    template <class Page>
    Page *page() const
    {
        // Null before show(), and also when the current page neither is a Page nor contains one.
        QWidget *current = view ? view->page() : nullptr;
        if (!current)
            return nullptr;
        if (auto *direct = qobject_cast<Page *>(current))
            return direct;
        return current->findChild<Page *>();
    }

    static QString hashOf(const QString &password)
    {
        // Cost 4 is the lowest bcrypt takes, which keeps tests that add many users fast; the
        // hasher is made once.
        static const BcryptHasher quick(4);
        return quick.hash(password);
    }

    static qint64 addUser(const QString &username, const QString &password, bool admin, const QVariant &roleId = {},
                          const QString &name = {})
    {
        // Without a name, the user "omar" is stored as "omar name", so a test can tell the two
        // fields apart on screen.
        return QueryBuilder::table("users")
            .insert({{"name", name.isEmpty() ? username + " name" : name},
                     {"username", username},
                     {"password", hashOf(password)},
                     {"is_admin", admin ? 1 : 0},
                     {"role_id", roleId}})
            .lastInsertId;
    }

    static qint64 addRole(const QString &roleName, const QStringList &permissions)
    {
        const qint64 roleId = QueryBuilder::table("roles").insert({{"name", roleName}}).lastInsertId;
        for (const QString &permission : permissions) {
            const qint64 permissionId = QueryBuilder::table("permissions").insert({{"name", permission}}).lastInsertId;
            QueryBuilder::table("role_has_permissions").insert({{"role_id", roleId}, {"permission_id", permissionId}});
        }
        return roleId;
    }

    // A set-up shop whose administrator is signed in.
    void signInOnboardedAdmin(const QString &name = QStringLiteral("Sara Ahmed"))
    {
        addUser("admin", "secret1", true, {}, name);
        session->settings().load(true);
        // The row is written straight to the table, so the settings are loaded again afterwards;
        // the upsert on "key" works whether or not the row exists.
        QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
        session->settings().load(true);
        session->auth().login("admin", "secret1");
    }

    std::unique_ptr<PageSession> session;
    std::unique_ptr<ToastService> toasts;
    std::unique_ptr<RouterView> view;

private:
    TestDataDir m_dir;
};
