/*
 * Registers the backups page with the router, with PageRefusal::Home as its refusal setting, and
 * adds the boot start hooks for automatic backups and the database check.
 */
#include "app/backups/ui/BackupsRoutes.h"

#include "app/backups/AutoBackupService.h"
#include "app/backups/ui/BackupsPage.h"
#include "app/backups/ui/DatabaseCheck.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/boot/BootSequence.h"


void registerBackupsPages()
{
    Router::registerPage(QStringLiteral("backups.index"), {QStringLiteral("backups.list")}, &BackupsPage::create,
                         PageRefusal::Home);
    // The service is fetched when the hook runs, from the session it is given, so registering
    // needs no session.
    BootSequence::addStartHook(QStringLiteral("auto-backup"),
                               [](PageSession &session) { session.store<AutoBackupService>().start(); });
    BootSequence::addStartHook(QStringLiteral("database-check"), &DatabaseCheck::start);
}
