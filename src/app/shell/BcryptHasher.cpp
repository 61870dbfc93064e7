/*
 * Hashes passwords with bcrypt and checks them against stored hashes. A hash string carries its
 * own cost and salt, so a check reruns the computation with the stored hash as its setting and
 * compares the two results. Changing the cost thus affects new hashes, while existing ones still
 * verify.
 */
#include "app/shell/BcryptHasher.h"

#include "app/core/AppError.h"

#include <QByteArray>
#include <QJsonObject>

#include <crypt.h>

#include <cstring>

QString PasswordHasher::tooLongMessage()
{
    return QStringLiteral("The password is too long: it may hold at most 72 bytes, and an Arabic letter takes two.");
}

QString BcryptHasher::hash(const QString &password) const
{
    // Bcrypt uses at most 72 bytes of its input, so a longer password is refused here.
    if (!fits(password))
        throw AppError(tooLongMessage(), QStringLiteral("PASSWORD_TOO_LONG"), QJsonObject{{"field", "password"}});
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // A null random source lets libxcrypt draw the salt from the system's random source.
    if (!crypt_gensalt_rn("$2b$", static_cast<unsigned long>(m_cost), nullptr, 0, salt, sizeof salt))
        throw AppError(QStringLiteral("Password hashing is unavailable"), QStringLiteral("HASH_FAILED"));
    const QByteArray secret = password.toUtf8();
    struct crypt_data data;
    std::memset(&data, 0, sizeof data);
    const char *result = crypt_rn(secret.constData(), salt, &data, sizeof data);
    // libxcrypt reports failure by null or by a string starting with '*', which must not be stored
    // as a hash.
    if (!result || result[0] == '*')
        throw AppError(QStringLiteral("Password hashing is unavailable"), QStringLiteral("HASH_FAILED"));
    QString hashed = QString::fromLatin1(result);
    // `result` points into `data`, so the wipe has to come after the copy.
    std::memset(&data, 0, sizeof data);
    return hashed;
}

bool BcryptHasher::verify(const QString &password, const QString &hash) const
{
    const QByteArray setting = hash.toLatin1();
    // A bcrypt string has 60 characters: 7 for prefix and cost, 22 of salt, 31 of checksum.
    // Anything else counts as a mismatch.
    if (!(setting.startsWith("$2a$") || setting.startsWith("$2b$") || setting.startsWith("$2y$"))
        || setting.size() != 60)
        return false;
    const QByteArray secret = password.toUtf8();
    struct crypt_data data;
    std::memset(&data, 0, sizeof data);
    const char *result = crypt_rn(secret.constData(), setting.constData(), &data, sizeof data);
    bool same = false;
    if (result && result[0] != '*' && std::strlen(result) == size_t(setting.size())) {
        // Constant-time comparison of the two hashes.
        unsigned char diff = 0;
        for (qsizetype i = 0; i < setting.size(); ++i)
            diff |= static_cast<unsigned char>(result[i] ^ setting[i]);
        same = diff == 0;
    }
    std::memset(&data, 0, sizeof data);
    return same;
}

const PasswordHasher &PasswordHasher::standard()
{
    static const BcryptHasher hasher;
    return hasher;
}
