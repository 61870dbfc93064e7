/*
 * Connects the backup runner to a page session: the runner asks the callback for settings at each
 * check and keeps its last run in the session's local storage.
 */
#include "app/backups/AutoBackupService.h"

#include "app/backups/AutoBackupRunner.h"
#include "app/shell/AuthStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

AutoBackupService::AutoBackupService(PageSession &session, QObject *parent) : QObject(parent)
{
    // The callback keeps this pointer, so the session must outlive the service.
    PageSession *owner = &session;
    m_runner = new AutoBackupRunner(
        [owner]() -> std::optional<AutoBackupSettings> {
            // Without a login the check ends here and the next timer tick asks again.
            if (!owner->auth().isLoggedIn())
                return std::nullopt;
            SettingStore &settings = owner->settings();
            // Called at each check, before the values below are read.
            settings.load();
            AutoBackupSettings values;
            // The switches themselves, not the signed-in user's right to the backups page.
            values.enabled = settings.value(QStringLiteral("allow_backups")).toBool()
                             && settings.value(QStringLiteral("auto_backup")).toBool();
            values.schedule = settings.backupSchedule();
            values.time = settings.backupTime();
            values.retention = settings.backupRetention();
            values.retryAttempts = settings.backupRetryAttempts();
            return values;
        },
        session.localStorage(), this);
}

void AutoBackupService::start() { m_runner->start(); }

void AutoBackupService::runIfDue() { m_runner->runIfDue(); }
