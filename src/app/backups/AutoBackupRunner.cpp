/*
 * Decides on each timer tick whether an automatic backup is due and carries it out. runIfDue()
 * does its checks on the calling thread, then gives the executor two steps: `work` makes the
 * tries, and `then` records the result, prunes and emits checked(). m_running spans both steps, so
 * checks do not overlap.
 */
#include "app/backups/AutoBackupRunner.h"

#include "app/backups/AutoBackupSchedule.h"
#include "app/backups/BackupOperations.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/shell/WebStorage.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <memory>

AutoBackupRunner::AutoBackupRunner(SettingsSource settings, WebStorage &storage, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_storage(storage)
{
    m_create = [] { BackupOperations().createBackup({}, true); };
    m_prune = [](int keep) { BackupOperations().pruneAutoBackups(keep); };
    m_wait = [](int ms) { QThread::msleep(ulong(ms)); };
    m_busy = [] { return BackupOperations::isBackupBusy(); };
    m_executor = [this](std::function<void()> work, std::function<void()> then) {
        auto *watcher = new QFutureWatcher<void>(this);
        // Connected before the future is set, so a quick finish is not missed. The runner is the
        // context object, so `then` runs on its thread and is dropped if it is gone.
        connect(watcher, &QFutureWatcher<void>::finished, this, [watcher, then] {
            watcher->deleteLater();
            then();
        });
        watcher->setFuture(QtConcurrent::run(std::move(work)));
    };
}

QDateTime AutoBackupRunner::lastRun() const
{
    const QString stored = m_storage.getItem(QLatin1String(LastRunKey));
    // An empty or unreadable value gives an invalid moment, which the schedule takes as never
    // having run.
    return stored.isEmpty() ? QDateTime() : QDateTime::fromString(stored, Qt::ISODateWithMs);
}

void AutoBackupRunner::start()
{
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(PeriodMs);
    connect(m_timer, &QTimer::timeout, this, &AutoBackupRunner::runIfDue);
    m_timer->start();
    QTimer::singleShot(FirstCheckMs, this, &AutoBackupRunner::runIfDue);
}

void AutoBackupRunner::runIfDue()
{
    // m_running covers this runner's own backup, m_busy() one under way elsewhere.
    if (m_running || m_busy())
        return;
    std::optional<AutoBackupSettings> settings;
    try {
        settings = m_settings();
    } catch (const std::exception &error) {
        qWarning().noquote() << "[auto-backup] settings could not be read:" << errorText(error);
        return;
    }
    if (!settings || !settings->enabled)
        return;
    const QDateTime now = Clock::current().now();
    if (!autobackup::isAutoBackupDue(settings->schedule, settings->time, lastRun(), now))
        return;

    // Cleared only at the end of `then`, so an executor must call that in every case.
    m_running = true;
    const int tries = qMax(1, settings->retryAttempts);
    auto outcome = std::make_shared<std::pair<bool, QString>>(false, QString());
    // Captures copies and the shared outcome but not `this`, as the runner may be destroyed while
    // the tries go on.
    auto work = [create = m_create, wait = m_wait, tries, outcome] {
        for (int attempt = 1; attempt <= tries; ++attempt) {
            try {
                create();
                outcome->first = true;
                return;
            } catch (const AppError &error) {
                outcome->second = error.message();
                // Trying again cannot mend a damaged database.
                if (error.code() == QLatin1String("DB_DAMAGED"))
                    return;
            } catch (const std::exception &error) {
                outcome->second = errorText(error);
            }
            // Three tries wait 1.5 s and then 3 s; nothing follows the last.
            if (attempt < tries)
                wait(1500 * attempt);
        }
    };
    auto then = [this, now, outcome, keep = settings->retention] {
        if (outcome->first) {
            // Stores the check's moment, not the end: a backup from 01:59 to 02:01 leaves a 02:00
            // schedule due. A failure stores nothing, so the next check tries again.
            m_storage.setItem(QLatin1String(LastRunKey), now.toUTC().toString(Qt::ISODateWithMs));
            try {
                m_prune(keep);
            } catch (const std::exception &error) {
                qWarning().noquote() << "[auto-backup] retention prune failed:" << errorText(error);
            }
        } else {
            qWarning().noquote() << "[auto-backup] failed after retries:" << outcome->second;
        }
        // Cleared before the signal, so a receiver may start another check.
        m_running = false;
        emit checked(outcome->first, outcome->second);
    };
    m_executor(std::move(work), std::move(then));
}
