#pragma once

#include <QString>

// Password hashes: bcrypt in the "$2b$" form. Verification also accepts hashes made
// elsewhere in the "$2a$"/"$2y$" forms.
class PasswordHasher
{
public:
    // bcrypt reads no further than this many bytes of UTF-8: a longer password would verify
    // with anything after them changed, so it is refused.
    static constexpr int MaxBytes = 72;
    static bool fits(const QString &password) { return password.toUtf8().size() <= MaxBytes; }
    static QString tooLongMessage();

    virtual ~PasswordHasher() = default;
    // A fresh salted hash; throws AppError PASSWORD_TOO_LONG for a password that does not
    // fit, and AppError when hashing is unavailable.
    virtual QString hash(const QString &password) const = 0;
    // False for a wrong password and for anything that is not a usable hash.
    virtual bool verify(const QString &password, const QString &hash) const = 0;

    // The hasher of this build (bcrypt cost 10).
    static const PasswordHasher &standard();
};
