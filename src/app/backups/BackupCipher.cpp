#include "app/backups/BackupCipher.h"

#include "app/core/AppError.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr char Signature[] = "QBE1";
constexpr char ArchiveSignature[] = "PK\x03\x04";

struct CipherContext
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

[[noreturn]] void unavailable()
{
    throw AppError(QStringLiteral("The cryptography service is not available in this environment"),
                   QStringLiteral("CRYPTO_UNAVAILABLE"));
}

QByteArray deriveKey(const QString &passphrase, const unsigned char *salt)
{
    const QByteArray secret = passphrase.toUtf8();
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), salt, BackupCipher::SaltSize,
                          BackupCipher::Iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        unavailable();
    return key;
}

// EVP takes lengths as int: run long inputs through in pieces.
bool runCipher(EVP_CIPHER_CTX *ctx, bool encrypt, const unsigned char *in, qsizetype length, unsigned char *out)
{
    constexpr qsizetype Piece = 1 << 28;
    while (length > 0) {
        const int take = int(qMin(length, Piece));
        int written = 0;
        const int ok = encrypt ? EVP_EncryptUpdate(ctx, out, &written, in, take)
                               : EVP_DecryptUpdate(ctx, out, &written, in, take);
        if (ok != 1)
            return false;
        in += take;
        out += written;
        length -= take;
    }
    return true;
}

} // namespace

QString BackupCipher::truncatedMessage() { return QStringLiteral("Backup file is truncated or not a valid encrypted backup"); }
QString BackupCipher::badSignatureMessage() { return QStringLiteral("Unrecognized backup format (bad signature)"); }
QString BackupCipher::decryptFailedMessage()
{
    return QStringLiteral("Failed to decrypt backup — it may be corrupt or from another installation");
}

bool BackupCipher::isBackupFile(QByteArrayView bytes)
{
    return bytes.size() >= SignatureSize && bytes.first(SignatureSize) == QByteArrayView(Signature, SignatureSize);
}

QByteArray BackupCipher::encryptBackup(QByteArrayView archive, const QString &passphrase)
{
    QByteArray file(HeaderSize + archive.size() + TagSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(file.data());
    memcpy(out, Signature, SignatureSize);
    unsigned char *salt = out + SignatureSize;
    unsigned char *iv = salt + SaltSize;
    if (RAND_bytes(salt, SaltSize + IvSize) != 1)
        unavailable();
    const QByteArray key = deriveKey(passphrase, salt);
    CipherContext c;
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, IvSize, nullptr) != 1
        || EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), iv) != 1)
        unavailable();
    unsigned char *body = out + HeaderSize;
    int tail = 0;
    if (!runCipher(c.ctx, true, reinterpret_cast<const unsigned char *>(archive.data()), archive.size(), body)
        || EVP_EncryptFinal_ex(c.ctx, body + archive.size(), &tail) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, TagSize, body + archive.size()) != 1)
        throw AppError(QStringLiteral("Failed to encrypt backup"), QStringLiteral("ENCRYPT_FAILED"));
    return file;
}

QByteArray BackupCipher::decryptBackup(QByteArrayView file, const QString &passphrase)
{
    if (file.size() < HeaderSize)
        throw AppError(truncatedMessage(), QStringLiteral("BACKUP_TRUNCATED"));
    for (int i = 0; i < SignatureSize; ++i)
        if (file[i] != Signature[i])
            throw AppError(badSignatureMessage(), QStringLiteral("BACKUP_SIGNATURE"));
    const auto *in = reinterpret_cast<const unsigned char *>(file.data());
    const qsizetype bodySize = file.size() - HeaderSize - TagSize;
    if (bodySize < 0)
        throw AppError(decryptFailedMessage(), QStringLiteral("BACKUP_TRUNCATED"));
    const QByteArray key = deriveKey(passphrase, in + SignatureSize);
    CipherContext c;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, IvSize, nullptr) != 1
        || EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              in + SignatureSize + SaltSize) != 1)
        unavailable();
    QByteArray archive(bodySize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(archive.data());
    QByteArray tag(reinterpret_cast<const char *>(in + HeaderSize + bodySize), TagSize);
    int tail = 0;
    if (!runCipher(c.ctx, false, in + HeaderSize, bodySize, out)
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(c.ctx, out + bodySize, &tail) != 1) {
        // The cipher is a counter mode: with the right key the text decrypts even when the tag
        // fails. An archive's signature at its start means the key was right and the file
        // itself was changed or cut short; with another key the chance of that is 2^-32.
        const bool rightKey = archive.startsWith(QByteArrayView(ArchiveSignature, 4));
        throw AppError(decryptFailedMessage(), rightKey ? QStringLiteral("BACKUP_CORRUPT") : QStringLiteral("BACKUP_DECRYPT"));
    }
    return archive;
}
