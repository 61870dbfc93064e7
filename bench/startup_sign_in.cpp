// Prepares a signed-in shop for the start-up benchmark. Run with HOME and the XDG folders
// pointing at the profile: `startup_sign_in [DATABASE]` copies DATABASE in as the shop's
// file (else the shop starts empty), migrates it, adds the admin account when there is none
// ("admin" / "secret1") and signs it in, remembered, as the login page would; a shop not yet
// onboarded takes the supermarket preset.
#include "app/data/MigrationRunner.h"
#include "app/data/DbDriver.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SharedConnection.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BcryptHasher.h"
#include "app/shell/BusinessPresets.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "host/sql/SqlService.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    try {
        const QString target = SqlService::resolvePath(connectionUrl());
        if (argc > 1) {
            QFile::remove(target);
            if (!QFile::copy(QString::fromLocal8Bit(argv[1]), target))
                throw std::runtime_error("could not copy the database");
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        PageSession session;
        session.openDatabase();
        MigrationRunner::migrate();
        if (!AuthStore::hasAdminAccount())
            QueryBuilder::table("users").insert({{"name", "Admin"},
                                                 {"username", "admin"},
                                                 {"password", BcryptHasher(4).hash(QStringLiteral("secret1"))},
                                                 {"is_admin", 1}});
        session.settings().load();
        session.auth().login(QStringLiteral("admin"), QStringLiteral("secret1"), true);
        // An empty shop went through the welcome page as the year's shop did: a supermarket
        // with its branches on.
        if (!session.settings().isOnboarded()) {
            if (const BusinessCategory *supermarket = BusinessPresets::find(QStringLiteral("supermarket")))
                BusinessPresets::apply(session.settings(), *supermarket);
            session.settings().set(QStringLiteral("allow_branches"), true);
        }
        SharedConnection::close();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "startup_sign_in: %s\n", error.what());
        return 1;
    }
    return 0;
}
