#pragma once

#include "host/sql/SqlRow.h"

#include <QString>

class AuthStore;
class PasswordHasher;
struct RegisterForm;

// The proof that the person at the keyboard may administer this installation, asked for
// before the password of an administrator can be reset from the sign-in screens.
//
// Registration of the first administrator creates a recovery code, shows it once and keeps
// only its bcrypt hash (settings row `admin_recovery_hash`). The reset screen unlocks with
// that code; until it is unlocked no administrator account is listed and nothing is reset.
// A code works once: the reset replaces it with a new one, shown once like the first.
// Codes are 20 characters from an alphabet without look-alike letters (about 100 bits),
// shown in groups of four; spaces, hyphens and letter case do not matter when typed.
class AdminRecovery
{
public:
    static constexpr const char *HashKey = "admin_recovery_hash";
    static constexpr int CodeLength = 20;

    explicit AdminRecovery(AuthStore &auth, const PasswordHasher &hasher);
    // The hasher is kept by reference: a temporary would dangle.
    AdminRecovery(AuthStore &auth, const PasswordHasher &&hasher) = delete;

    // Registers the first administrator and stores a new recovery code in one transaction;
    // returns the code to show once. Failures (an administrator exists, a duplicate user
    // name) leave nothing written.
    QString registerFirstAdmin(const RegisterForm &form);
    // Replaces the code (an administrator who lost it, signed in, proving the password).
    // Throws AppError INVALID_CURRENT for a wrong password, FORBIDDEN for a non-administrator.
    QString renewCode(const QString &currentPassword);

    // Whether this installation has a recovery code at all.
    static bool isConfigured();
    // Checks the code against the stored hash; true unlocks this object.
    bool unlock(const QString &code);
    bool isUnlocked() const { return m_unlocked; }

    // Both throw AppError RECOVERY_REQUIRED unless unlocked.
    SqlRows listAdminAccounts() const;
    // Sets the password and replaces the used code in one transaction; returns the new code
    // to show once and locks this object again.
    QString resetAdminPassword(qint64 userId, const QString &newPassword);

    // "ABCD-EFGH-..." for display; the stored form is the upper-case code without separators.
    static QString formatCode(const QString &code);
    static QString normalizeCode(const QString &typed);
    static QString generateCode();

private:
    void requireUnlocked() const;
    QString storeNewCode();

    AuthStore &m_auth;
    const PasswordHasher &m_hasher;
    bool m_unlocked = false;
};
