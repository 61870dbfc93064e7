/*
 * Declares the bcrypt form of `PasswordHasher`; the cost given at construction goes into new
 * hashes, while `verify` uses the stored one.
 */
#pragma once

#include "app/shell/PasswordHasher.h"

// bcrypt through libxcrypt (crypt_gensalt_rn / crypt_rn).
class BcryptHasher final : public PasswordHasher
{
public:
    static constexpr int DefaultCost = 10;
    explicit BcryptHasher(int cost = DefaultCost) : m_cost(cost) {}
    QString hash(const QString &password) const override;
    bool verify(const QString &password, const QString &hash) const override;

private:
    int m_cost;
};
