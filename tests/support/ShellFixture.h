#pragma once

#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BcryptHasher.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "support/TestDataDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <memory>

// A migrated database in a temporary folder and a page session over it.
class ShellFixture
{
public:
    ShellFixture()
    {
        LocalStorage::shared().clear();
        session = std::make_unique<PageSession>();
        session->openDatabase();
        TestDataDir::migrate();
    }
    ~ShellFixture()
    {
        session.reset();
        LocalStorage::shared().clear();
    }

    // Ends this session and boots a new one over the same database and device files.
    PageSession &reboot()
    {
        session.reset();
        session = std::make_unique<PageSession>();
        session->openDatabase();
        return *session;
    }

    // Cheap hashes for fixture users (verification reads the cost from the hash).
    static QString hashOf(const QString &password)
    {
        static const BcryptHasher quick(4);
        return quick.hash(password);
    }

    static qint64 addRole(const QString &name, const QStringList &permissions)
    {
        const qint64 roleId = QueryBuilder::table("roles").insert({{"name", name}}).lastInsertId;
        for (const QString &permission : permissions) {
            SqlRows existing = QueryBuilder::table("permissions").where("name", permission).first();
            const qint64 permissionId = existing.isEmpty()
                                            ? QueryBuilder::table("permissions").insert({{"name", permission}}).lastInsertId
                                            : existing.first().toInt("id");
            QueryBuilder::table("role_has_permissions").insert({{"role_id", roleId}, {"permission_id", permissionId}});
        }
        return roleId;
    }

    static qint64 addUser(const QString &username, const QString &password, bool admin, const QVariant &roleId = {},
                          const QVariant &mobile = {}, int active = 1)
    {
        return QueryBuilder::table("users")
            .insert({{"name", username + " name"},
                     {"username", username},
                     {"password", hashOf(password)},
                     {"mobile", mobile},
                     {"is_admin", admin ? 1 : 0},
                     {"is_active", active},
                     {"role_id", roleId}})
            .lastInsertId;
    }

    // An administrator of a shop that is set up, signed in.
    void signInAdmin()
    {
        addUser("admin", "secret1", true);
        session->auth().login("admin", "secret1");
    }

    // A user who is not an administrator, with a role holding `permissions`, signed in.
    void signInCashier(const QStringList &permissions)
    {
        addUser("cashier", "secret1", false, addRole("Cashier", permissions));
        session->auth().login("cashier", "secret1");
    }

    std::unique_ptr<PageSession> session;

private:
    TestDataDir m_dir;
};
