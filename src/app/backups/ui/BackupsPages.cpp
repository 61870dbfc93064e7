/*
 * Ties backups into the application shell: the page goes to the router, and two start hooks go to
 * the boot sequence, one starting the session's automatic backup service and one checking the
 * database on a worker. The worker hands back a string through a future watcher, where an empty
 * string means there is nothing to tell the user.
 */
#include "app/backups/ui/BackupsPages.h"

#include "app/backups/AutoBackupService.h"
#include "app/backups/BackupOperations.h"
#include "app/backups/ui/BackupsPage.h"
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/FailureText.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/boot/BootSequence.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QtConcurrent>

namespace {

// Once the window is up, the database file's integrity check on a worker: a damaged file is
// told at once (the toast stays until it is closed), not first when a backup is refused.
void checkDatabaseOnce(PageSession &session)
{
    auto *watcher = new QFutureWatcher<QString>(&session);
    // Connected before setFuture, so a check that ends quickly cannot finish unheard. The handler
    // runs in the watcher's thread, not on the worker, which is why the toast is raised here.
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, watcher, [watcher] {
        watcher->deleteLater();
        const QString problem = watcher->result();
        if (!problem.isEmpty())
            ToastService::current().error(t(QStringLiteral("Error")), t(problem), 0);
    });
    watcher->setFuture(QtConcurrent::run([]() -> QString {
        try {
            BackupOperations::checkDatabase();
        } catch (const AppError &error) {
            // Only this code becomes a result. Other failures are logged and end in the empty
            // string, so a check that could not run is not shown as damage.
            if (error.code() == QLatin1String("DB_DAMAGED"))
                return error.message();
            qWarning().noquote() << "[boot] database check could not run:" << error.message();
        } catch (const std::exception &error) {
            qWarning().noquote() << "[boot] database check could not run:" << errorText(error);
        }
        return QString();
    }));
}

} // namespace

void registerBackupsPages()
{
    Router::registerPage(QStringLiteral("backups.index"), &BackupsPage::create);
    BootSequence::addStartHook(QStringLiteral("auto-backup"),
                               [](PageSession &session) { session.store<AutoBackupService>().start(); });
    BootSequence::addStartHook(QStringLiteral("database-check"), &checkDatabaseOnce);
}
