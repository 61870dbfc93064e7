/*
 * Issues, checks and replaces the recovery code that guards resetting an administrator's password.
 * A reset runs in a fixed order: unlock() compares the typed code with the stored hash and sets
 * m_unlocked, listing and resetting demand that flag, and a successful reset stores a fresh code
 * and clears it. The plain code exists only as a return value, so a caller that drops it cannot
 * get it back.
 */
#include "app/shell/AdminRecovery.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PasswordHasher.h"

#include <QRandomGenerator>

namespace {

// No 0/O, 1/I/L: a code read off paper is typed back without guessing.
constexpr char Alphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
// sizeof counts the closing NUL, which must not be drawn; 31 characters remain.
constexpr int AlphabetSize = sizeof(Alphabet) - 1;

} // namespace

AdminRecovery::AdminRecovery(AuthStore &auth, const PasswordHasher &hasher) : m_auth(auth), m_hasher(hasher)
{
}

QString AdminRecovery::generateCode()
{
    QString code;
    code.reserve(CodeLength);
    // The system generator is cryptographically secure, unlike a seeded one, and bounded() draws
    // an index from 0 to 30.
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < CodeLength; ++i)
        code.append(QLatin1Char(Alphabet[random->bounded(AlphabetSize)]));
    return code;
}

// Drops everything but letters and digits and upper-cases the rest: "abcd-ef 23" becomes
// "ABCDEF23". Look-alike characters are kept as typed and not corrected.
QString AdminRecovery::normalizeCode(const QString &typed)
{
    QString code;
    for (const QChar c : typed)
        if (c.isLetterOrNumber())
            code.append(c.toUpper());
    return code;
}

QString AdminRecovery::formatCode(const QString &code)
{
    const QString plain = normalizeCode(code);
    QStringList groups;
    // 20 characters give five groups; mid() simply returns a shorter last group for other lengths.
    for (int i = 0; i < plain.size(); i += 4)
        groups.append(plain.mid(i, 4));
    return groups.join(QLatin1Char('-'));
}

QString AdminRecovery::storeNewCode()
{
    const QString code = generateCode();
    // The upsert is keyed on the settings key, so a new code overwrites the old hash and the
    // earlier code stops working at once.
    QueryBuilder::table(QStringLiteral("settings"))
        .upsert({{"key", QString::fromLatin1(HashKey)},
                 {"value", m_hasher.hash(code)},
                 {"updated_at", stamp::nowLocal()}},
                {QStringLiteral("key")});
    return code;
}

QString AdminRecovery::registerFirstAdmin(const RegisterForm &form)
{
    // registerAccount opens a transaction of its own inside this one, so the account and its code
    // depend on QueryBuilder::transaction allowing nesting.
    return QueryBuilder::transaction([&](QueuedConnection &) {
        m_auth.registerAccount(form);
        return storeNewCode();
    });
}

QString AdminRecovery::renewCode(const QString &currentPassword)
{
    if (!m_auth.isLoggedIn() || !m_auth.isAdmin())
        throw AppError(QStringLiteral("Rejected Proccess"), QStringLiteral("FORBIDDEN"));
    // The hash is read afresh and is_admin is tested in the table too, so a stale session flag is
    // not enough.
    const SqlRows rows = QueryBuilder::table(QStringLiteral("users")).select({QStringLiteral("password")})
                             .where(QStringLiteral("id"), *m_auth.userId())
                             .where(QStringLiteral("is_admin"), 1)
                             .first();
    if (rows.isEmpty() || !m_hasher.verify(currentPassword, rows.first().text(QStringLiteral("password"))))
        throw AppError(QStringLiteral("Current password is incorrect"), QStringLiteral("INVALID_CURRENT"));
    return storeNewCode();
}

bool AdminRecovery::isConfigured()
{
    const SqlRows rows = QueryBuilder::table(QStringLiteral("settings"))
                             .where(QStringLiteral("key"), QString::fromLatin1(HashKey))
                             .first();
    return !rows.isEmpty() && !rows.first().text(QStringLiteral("value")).isEmpty();
}

bool AdminRecovery::unlock(const QString &code)
{
    const QString plain = normalizeCode(code);
    // A wrong length cannot match, so the slow hash check is skipped. Any failed attempt also
    // locks an object that was unlocked before.
    if (plain.size() != CodeLength) {
        m_unlocked = false;
        return false;
    }
    const SqlRows rows = QueryBuilder::table(QStringLiteral("settings"))
                             .where(QStringLiteral("key"), QString::fromLatin1(HashKey))
                             .first();
    m_unlocked = !rows.isEmpty() && m_hasher.verify(plain, rows.first().text(QStringLiteral("value")));
    return m_unlocked;
}

void AdminRecovery::requireUnlocked() const
{
    if (!m_unlocked)
        throw AppError(QStringLiteral("Enter the recovery code first"), QStringLiteral("RECOVERY_REQUIRED"));
}

SqlRows AdminRecovery::listAdminAccounts() const
{
    requireUnlocked();
    return AuthStore::listAdminAccounts();
}

QString AdminRecovery::resetAdminPassword(qint64 userId, const QString &newPassword)
{
    requireUnlocked();
    const QString code = QueryBuilder::transaction([&](QueuedConnection &) {
        m_auth.resetAdminPassword(userId, newPassword);
        return storeNewCode();
    });
    // Reached only after the transaction succeeded. If it throws, the old code is still stored and
    // the object stays unlocked for another try.
    m_unlocked = false;
    return code;
}
