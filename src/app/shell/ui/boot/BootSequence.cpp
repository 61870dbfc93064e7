/*
 * Boots one page session. start() runs the migrations on a worker thread, and the future watcher
 * brings their result back to afterMigrations(), which runs the remaining steps one after another
 * on this object's thread. A null string stands for success and a non-null one for failure, both
 * in the worker's result and in m_error. A standard exception up to the mount ends in fail(); the
 * start hooks run after succeeded(), each with its own catch.
 */
#include "app/shell/ui/boot/BootSequence.h"

#include "app/core/AppError.h"
#include "app/data/DbConfig.h"
#include "app/data/MigrationRunner.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/rules/FailureText.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SessionStorage.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/boot/LoaderOverlay.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "app/shell/ui/theme/WindowIcon.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/WheelGuard.h"
#include "host/sql/SqlError.h"

#include <QGuiApplication>
#include <QList>
#include <QPair>
#include <QtConcurrent>

namespace {

// The system's own errors and the database's failures in the user's language (a full disk
// or a read-only folder by its kind, not SQLite's words); anything else as it was raised.
QString failureText(const std::exception &error)
{
    if (dynamic_cast<const AppError *>(&error) || dynamic_cast<const SqlError *>(&error))
        return FailureText::forUser(error);
    return errorText(error);
}

QList<QPair<QString, BootSequence::Step>> &startHooks()
{
    // Built on first use, so a hook can be registered even while other static objects are still
    // being set up.
    static QList<QPair<QString, BootSequence::Step>> hooks;
    return hooks;
}

} // namespace

BootSequence::BootSequence(PageSession &session, LoaderOverlay *loader, QObject *parent)
    : QObject(parent), m_session(session), m_loader(loader), m_migrate([] { MigrationRunner::migrate(); })
{
    connect(&m_migration, &QFutureWatcher<QString>::finished, this,
            [this] { afterMigrations(m_migration.result()); });
}

BootSequence::~BootSequence()
{
    // A worker still migrating is waited for, so it cannot outlive this object.
    m_migration.waitForFinished();
    // Clears the process-wide toast service only while it is still the one this boot set; a
    // service set since then stays.
    if (m_toasts && &ToastService::current() == m_toasts)
        ToastService::setCurrent(nullptr);
}

void BootSequence::addStartHook(const QString &name, Step hook)
{
    // Makes a second registration under one name replace the first; the new hook goes to the end
    // of the run order.
    removeStartHook(name);
    startHooks().append({name, std::move(hook)});
}

void BootSequence::removeStartHook(const QString &name)
{
    auto &hooks = startHooks();
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const auto &entry) { return entry.first == name; }),
                hooks.end());
}

void BootSequence::start()
{
    m_step = 1;
    if (m_loader)
        m_loader->setBootStatus(QStringLiteral("db"));
    // The worker captures this copy instead of the member, so a later setMigrate() cannot change
    // the function while it runs.
    auto migrate = m_migrate;
    m_migration.setFuture(QtConcurrent::run([migrate]() -> QString {
        try {
            migrate();
            return QString();
        } catch (const std::exception &error) {
            const QString text = failureText(error);
            // A failure must never come back as null, which afterMigrations() takes for success.
            return text.isEmpty() ? QStringLiteral("Error") : text;
        } catch (...) {
            return QStringLiteral("Error");
        }
    }));
}

void BootSequence::afterMigrations(const QString &error)
{
    if (!error.isNull()) {
        fail(error);
        return;
    }
    try {
        // Still counted as step 1: when opening fails, step() reports 1.
        m_session.openDatabase();

        m_step = 2;
        ToolStore &tool = m_session.tool();
        ThemeManager::apply(tool.effectiveTheme(), tool.effectiveColorName(), tool.mode());
        WheelGuard::install();
        QGuiApplication::setLayoutDirection(tool.isRtl() ? Qt::RightToLeft : Qt::LeftToRight);

        m_step = 3;
        m_toasts = new ToastService(&m_session);
        ToastService::setCurrent(m_toasts);

        m_step = 4;
        m_session.settings().load();

        m_step = 5;
        m_session.checkStoredUser();

        m_step = 6;
        m_session.ensureAdminAccount();

        m_step = 7;
        // Asked only now because steps 5 and 6 may have cleared the stored session.
        if (m_session.auth().isLoggedIn())
            m_session.branches().loadForUser();

        m_step = 8;
        if (m_loader)
            m_loader->setBootStatus(QStringLiteral("ui"));
        m_session.router().start(RouteLocation{m_session.initialRouteName(), {}, {}, {}});
        m_session.router().restoreReloadRoute();

        m_step = 9;
        if (m_mount)
            m_mount(m_session);
        if (m_loader && m_loader->parentWidget())
            WindowIcon::apply(m_loader->parentWidget()->window(), tool.effectiveColorName());
    } catch (const std::exception &failure) {
        fail(failureText(failure));
        return;
    }

    SessionStorage &launch = m_session.sessionStorage();
    // The mark in the session storage limits the celebration to the first boot that does not find
    // it. It is written even when reduced motion suppresses the celebration.
    const bool firstBoot = !launch.contains(QStringLiteral("celebratedThisLaunch"));
    if (firstBoot)
        launch.setItem(QStringLiteral("celebratedThisLaunch"), QStringLiteral("1"));
    // finish() only starts the loader's farewell; the loader deletes itself later, and the
    // QPointer then turns null.
    if (m_loader)
        m_loader->finish(firstBoot && !m_reducedMotion);
    // Set before the signal, so a slot of succeeded() already reads isFinished() as true, with
    // step() still at 9.
    m_finished = true;
    emit succeeded();

    m_step = 10;
    // The loop walks the shared list itself, so a hook must not add or remove hooks; as_const
    // keeps the loop from detaching the list.
    for (const auto &[name, hook] : std::as_const(startHooks())) {
        try {
            hook(m_session);
        } catch (const std::exception &failure) {
            qWarning().noquote() << "[boot]" << name << "failed:" << errorText(failure);
        }
    }
}

void BootSequence::fail(const QString &message)
{
    // hasFailed() tests m_error for null, so a null message is swapped for a non-null one.
    m_error = message.isNull() ? QStringLiteral("") : message;
    m_finished = true;
    if (m_loader) {
        m_loader->showError(m_error);
        // On a server the usual cause is the connection: offer its settings.
        if (isMysql()) {
            m_loader->showDbConfigEditor();
            // UniqueConnection keeps a repeated failure on the same loader from making one retry
            // reload the session twice.
            connect(m_loader, &LoaderOverlay::retryRequested, &m_session, &PageSession::reload, Qt::UniqueConnection);
        }
    }
    emit failed(m_error);
}
