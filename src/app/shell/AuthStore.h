#pragma once

#include "host/sql/SqlRow.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class BranchStore;
class LocalStorage;
class PasswordHasher;

// What the profile page shows of the signed-in user's row; null values where unknown.
struct AccountDetails
{
    QVariant isActive;
    QVariant lastLoginAt;
    QVariant createdAt;
};

// The profile form of the signed-in user. `avatar`: the newly chosen file's path (a new
// upload), "" to remove the picture, or a null QString to keep it.
struct ProfileForm
{
    QString name;
    QString email;
    QString username;
    QString mobile;
    QString avatar;
};

// The registration form of the first administrator.
struct RegisterForm
{
    QString name;
    QString email;
    QString username;
    QString mobile;
    QString password;
};

// Sign-in, the session kept on this device, sign-out and password changes.
//
// The session lives in local storage under `token`, `user`, `permissions` and `remember`.
// The database holds only the SHA-256 of the token. At boot (`verifyStoredSession`) the
// stored session is checked against its `users` row, and `is_admin`, the role name and the
// permission names are taken from the database, never from the device file.
class AuthStore : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *TokenKey = "token";
    static constexpr const char *UserKey = "user";
    static constexpr const char *PermissionsKey = "permissions";
    static constexpr const char *RememberKey = "remember";
    // Kept in local storage at sign-out.
    static const QStringList &DEVICE_KEYS();

    // Failure texts of `login` (AppError messages, translated by the page).
    static constexpr const char *UnknownUserText = "Mobile Or Username Is Invalid!";
    static constexpr const char *WrongPasswordText = "Password Is Invalid!";
    static constexpr const char *InactiveUserText = "User Not Active!";

    static constexpr int SessionHours = 12;
    static constexpr int RememberYears = 100;

    AuthStore(LocalStorage &storage, const PasswordHasher &hasher, QObject *parent = nullptr);

    // Sign-in reloads the user's branches, sign-out resets them.
    void setBranchStore(BranchStore *branches) { m_branches = branches; }

    // --- session state ----------------------------------------------------------------
    bool isLoggedIn() const { return !m_token.isEmpty(); }
    // False when remembered; else true when a session user exists whose expiry lies
    // before now (second precision).
    bool isTokenExpired() const;
    QString token() const { return m_token; }
    // The session user record: id, name, role_name, email, username, mobile, is_admin,
    // type, default_branch_id, token_expires_at, avatar, avatar_url.
    QJsonObject user() const { return m_user; }
    std::optional<qint64> userId() const;
    bool isAdmin() const { return m_isAdmin; }
    QStringList permissions() const { return m_permissionList; }
    bool remember() const { return m_remember; }
    // True for an empty name, for an administrator, or when the session holds the name.
    // A set look-up: constant time.
    bool hasPermission(const QString &permission) const;

    // Each writes its part of the state and of local storage together.
    void setToken(const QString &token);
    void setUser(const QJsonObject &user);
    void setRemember(bool remember);
    void setPermissions(const QStringList &permissions);

    // --- the signed-in user's own row ---------------------------------------------------
    // Activity and dates; all null when nobody is signed in or the row is gone.
    AccountDetails accountDetails() const;
    // Whether another user than the signed-in one holds `value` in `field` ("username",
    // "email" or "mobile"; any other name throws INVALID_FIELD). An empty value is free.
    bool isTakenByAnother(const QString &field, const QString &value) const;

    // --- actions (database errors propagate as thrown exceptions) ----------------------
    // Throws AppError with one of the three failure texts.
    void login(const QString &identifier, const QString &password, bool remember = false);
    // Ends the session in the database, then on this device; throws (session kept) when
    // nobody is signed in or the database write fails.
    void logout();
    // Forgets the session on this device only.
    void clearLocalSession();
    // Clears local storage except the device keys.
    void clearLocalStorageKeepingDevice();

    // Boot: with a stored session, checks that its user row exists and holds the stored
    // token's hash, then refreshes the session user, the role and the permissions from the
    // database. Returns false (session cleared) when the session does not hold up; true
    // when it does or when none is stored.
    bool verifyStoredSession();
    // Whether some user has `is_admin` = 1.
    static bool hasAdminAccount();

    // `length` characters drawn uniformly from A-Z, a-z, 0-9 (system random source).
    static QString generateToken(int length = 64);
    // What users.token holds for a token: lower-case hex SHA-256.
    static QString tokenHash(const QString &token);

    void updateProfile(const ProfileForm &form);
    // Throws AppError INVALID_CURRENT "Current password is incorrect".
    void changePassword(const QString &currentPassword, const QString &newPassword);
    // id, name, username of every administrator by id.
    static SqlRows listAdminAccounts();
    // Throws AppError NOT_ADMIN "Superadmin account not found".
    void resetAdminPassword(qint64 userId, const QString &newPassword);
    // Registers the first administrator; throws AppError ADMIN_EXISTS when one exists.
    // Returns the new user's id.
    qint64 registerAccount(const RegisterForm &form);

signals:
    void changed();

private:
    void readStorage();
    void clearState();
    static bool adminFlag(const QJsonObject &user);
    // Role name and permission names of a role from the database.
    void loadRole(const QVariant &roleId, QString &roleName, QStringList &names) const;
    QJsonObject sessionUserRecord(const SqlRow &row, const QString &roleName, const QString &expiresAt) const;

    LocalStorage &m_storage;
    const PasswordHasher &m_hasher;
    BranchStore *m_branches = nullptr;
    QString m_token;
    QJsonObject m_user;
    QStringList m_permissionList;
    QSet<QString> m_permissionSet;
    bool m_isAdmin = false; // cached from m_user
    bool m_remember = false;
};
