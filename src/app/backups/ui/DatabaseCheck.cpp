#include "app/backups/ui/DatabaseCheck.h"

#include "app/backups/BackupOperations.h"
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/ToastService.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QtConcurrent>

void DatabaseCheck::start(PageSession &session)
{
    auto *watcher = new QFutureWatcher<QString>(&session);
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, watcher, [watcher] {
        watcher->deleteLater();
        const QString problem = watcher->result();
        if (!problem.isEmpty())
            ToastService::current().error(t(QStringLiteral("Error")), t(problem), 0);
    });
    // A session that ends first (a reload, a closing window) waits for the read, so that none
    // runs on behind it over a file that may be replaced or gone.
    QObject::connect(&session, &QObject::destroyed, watcher, [watcher] { watcher->waitForFinished(); });
    watcher->setFuture(QtConcurrent::run([]() -> QString {
        try {
            BackupOperations::checkDatabase();
        } catch (const AppError &error) {
            if (error.code() == QLatin1String("DB_DAMAGED"))
                return error.message();
            qWarning().noquote() << "[boot] database check could not run:" << error.message();
        } catch (const std::exception &error) {
            qWarning().noquote() << "[boot] database check could not run:" << errorText(error);
        }
        return QString();
    }));
}
