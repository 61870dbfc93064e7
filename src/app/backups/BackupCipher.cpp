/*
 * Seals an archive with AES-256-GCM under a key derived from a passphrase, and opens it again,
 * either whole in memory or streamed between devices. Both forms use one layout, so a file sealed
 * by one opens with the other. Sealing draws salt and IV, keys a context through startCipher, runs
 * the text through and appends the tag. Opening checks length and signature before the slow key
 * derivation, and only the tag check at the end vouches for the decrypted bytes. The codes on the
 * thrown AppErrors let BackupOperations choose between trying another passphrase and reporting a
 * damaged file.
 */
#include "app/backups/BackupCipher.h"

#include "app/core/AppError.h"

#include <QIODevice>

#include <QCoreApplication>
#include <QThread>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace {

constexpr char Signature[] = "QBE1";
// The first four bytes of a ZIP that has an entry. They are compared only after a failed tag
// check, to choose the error code.
constexpr char ArchiveSignature[] = "PK\x03\x04";

// Frees the context on every way out, thrown errors included. The allocation can give null:
// startCipher checks for it before use, and freeing null does nothing.
struct CipherContext
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// The random bytes of a worker thread come from generators OpenSSL keeps for that thread
// until it ends; a pool thread may outlive the program's last use of them. A sealing off the
// main thread hands them back when it is done (OpenSSL makes new ones on the next use).
struct ThreadRandomRelease
{
    ~ThreadRandomRelease()
    {
        // Without an application object there is no main thread to compare with, so nothing is
        // released.
        const QCoreApplication *app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread())
            OPENSSL_thread_stop();
    }
};

[[noreturn]] void unavailable()
{
    throw AppError(QStringLiteral("The cryptography service is not available in this environment"),
                   QStringLiteral("CRYPTO_UNAVAILABLE"));
}

// Runs the full iteration count on each call, so every passphrase tried on a file costs one whole
// derivation.
QByteArray deriveKey(const QString &passphrase, const unsigned char *salt)
{
    const QByteArray secret = passphrase.toUtf8();
    // 32 bytes are the 256 bits AES-256 takes; the array's size also tells PBKDF2 how much to
    // produce.
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), salt, BackupCipher::SaltSize,
                          BackupCipher::Iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        unavailable();
    return key;
}

// A context keyed for AES-256-GCM with the file's salt (the key) and IV, both ways.
void startCipher(CipherContext &c, bool encrypt, const QString &passphrase, const unsigned char *salt,
                 const unsigned char *iv)
{
    const QByteArray key = deriveKey(passphrase, salt);
    if (!c.ctx)
        unavailable();
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const int way = encrypt ? 1 : 0;
    // The order matters: the cipher is chosen first without key or IV, because the IV length can
    // only be set on a known cipher and must be set before the IV itself is loaded.
    const bool ok = EVP_CipherInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, way) == 1
                    && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, BackupCipher::IvSize, nullptr) == 1
                    && EVP_CipherInit_ex(c.ctx, nullptr, nullptr, keyBytes, iv, way) == 1;
    if (!ok)
        unavailable();
}

// EVP takes lengths as int: run long inputs through in pieces.
bool runCipher(EVP_CIPHER_CTX *ctx, bool encrypt, const unsigned char *in, qsizetype length, unsigned char *out)
{
    // 256 MiB, well inside an int: 600 MiB goes through as 256, 256 and 88.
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

// 1 MiB, the size of each read in the streaming forms.
constexpr qint64 StreamPiece = 1 << 20;

void writeAll(QIODevice &out, const unsigned char *data, qint64 size)
{
    // A short write counts as a failure, since the file would lack bytes in its middle. Size 0
    // never reaches the device.
    if (size > 0 && out.write(reinterpret_cast<const char *>(data), size) != size)
        throw AppError(QStringLiteral("Could not write the backup: %1").arg(out.errorString()), QStringLiteral("BACKUP_WRITE"));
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
    // The length is tested first because first() requires that many bytes to be there.
    return bytes.size() >= SignatureSize && bytes.first(SignatureSize) == QByteArrayView(Signature, SignatureSize);
}

QByteArray BackupCipher::encryptBackup(QByteArrayView archive, const QString &passphrase)
{
    // GCM adds no padding, so the final size is known at once: a 1000-byte archive gives 32 + 1000
    // + 16 = 1048 bytes.
    QByteArray file(HeaderSize + archive.size() + TagSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(file.data());
    memcpy(out, Signature, SignatureSize);
    unsigned char *salt = out + SignatureSize;
    unsigned char *iv = salt + SaltSize;
    // Declared before the context, so it is destroyed after it: the context is freed first, then
    // the thread's OpenSSL state. This also holds when something below throws.
    const ThreadRandomRelease release;
    // One draw fills both salt and IV, which lie side by side in the header. It must come before
    // startCipher, which reads them.
    if (RAND_bytes(salt, SaltSize + IvSize) != 1)
        unavailable();
    CipherContext c;
    startCipher(c, true, passphrase, salt, iv);
    unsigned char *body = out + HeaderSize;
    int tail = 0;
    // The tag exists only after the final call. That call adds no bytes in GCM, so the tag goes
    // directly behind the ciphertext.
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
    // The header is whole but no tag fits behind it: 40 bytes give 40 - 32 - 16 = -8. At 48 bytes
    // the body is empty and the tag still decides.
    if (bodySize < 0)
        throw AppError(decryptFailedMessage(), QStringLiteral("BACKUP_TRUNCATED"));
    CipherContext c;
    startCipher(c, false, passphrase, in + SignatureSize, in + SignatureSize + SaltSize);
    QByteArray archive(bodySize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(archive.data());
    QByteArray tag(reinterpret_cast<const char *>(in + HeaderSize + bodySize), TagSize);
    int tail = 0;
    // The expected tag has to be set before the final call, which compares it. Until that succeeds
    // the text is unproven, and the throw below discards it with the local array.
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

void BackupCipher::encryptBackup(QIODevice &archive, QIODevice &out, const QString &passphrase)
{
    unsigned char header[HeaderSize];
    std::copy(Signature, Signature + SignatureSize, header);
    unsigned char *salt = header + SignatureSize;
    unsigned char *iv = salt + SaltSize;
    const ThreadRandomRelease release;
    if (RAND_bytes(salt, SaltSize + IvSize) != 1)
        unavailable();
    CipherContext c;
    startCipher(c, true, passphrase, salt, iv);
    // Salt and IV go out in the clear ahead of the text, as opening needs them before it can
    // decrypt anything.
    writeAll(out, header, HeaderSize);
    QByteArray in(StreamPiece, Qt::Uninitialized);
    QByteArray sealed(StreamPiece + 16, Qt::Uninitialized);
    auto *sealedBytes = reinterpret_cast<unsigned char *>(sealed.data());
    for (;;) {
        // Pieces may be shorter than the buffer; the cipher carries its state from one to the
        // next, so the split does not affect the result. Zero ends the archive, a negative count
        // is a failure.
        const qint64 got = archive.read(in.data(), StreamPiece);
        if (got < 0)
            throw AppError(QStringLiteral("Could not read the archive: %1").arg(archive.errorString()), QStringLiteral("BACKUP_READ"));
        if (got == 0)
            break;
        int written = 0;
        if (EVP_EncryptUpdate(c.ctx, sealedBytes, &written, reinterpret_cast<const unsigned char *>(in.constData()), int(got)) != 1)
            unavailable();
        writeAll(out, sealedBytes, written);
    }
    int tail = 0;
    unsigned char tag[TagSize];
    if (EVP_EncryptFinal_ex(c.ctx, sealedBytes, &tail) != 1 || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, TagSize, tag) != 1)
        unavailable();
    writeAll(out, sealedBytes, tail);
    writeAll(out, tag, TagSize);
}

void BackupCipher::decryptBackup(QIODevice &file, QIODevice &out, const QString &passphrase)
{
    // Counts from the current position, so the device must know its size.
    const qint64 size = file.size() - file.pos();
    unsigned char header[HeaderSize];
    if (size < HeaderSize || file.read(reinterpret_cast<char *>(header), HeaderSize) != HeaderSize)
        throw AppError(truncatedMessage(), QStringLiteral("BACKUP_TRUNCATED"));
    if (!std::equal(header, header + SignatureSize, Signature))
        throw AppError(badSignatureMessage(), QStringLiteral("BACKUP_SIGNATURE"));
    // Counts ciphertext only, which keeps the reads off the tag. With 2,500,000 bytes left, the
    // loop asks for 1,048,576, again 1,048,576, then 402,848.
    qint64 left = size - HeaderSize - TagSize;
    if (left < 0)
        throw AppError(decryptFailedMessage(), QStringLiteral("BACKUP_TRUNCATED"));
    CipherContext c;
    startCipher(c, false, passphrase, header + SignatureSize, header + SignatureSize + SaltSize);
    QByteArray in(StreamPiece, Qt::Uninitialized);
    QByteArray opened(StreamPiece + 16, Qt::Uninitialized);
    auto *openedBytes = reinterpret_cast<unsigned char *>(opened.data());
    QByteArray start; // the archive's first bytes: with the right key its signature
    bool readable = true;
    while (left > 0 && readable) {
        const qint64 got = file.read(in.data(), qMin(left, StreamPiece));
        // A file that ends early does not throw here: it falls through to the failure below, where
        // the first decrypted bytes pick the code.
        if (got <= 0) {
            readable = false;
            break;
        }
        int written = 0;
        if (EVP_DecryptUpdate(c.ctx, openedBytes, &written, reinterpret_cast<const unsigned char *>(in.constData()), int(got)) != 1)
            readable = false;
        // Gathered across pieces, as the first read may bring fewer than four bytes.
        if (start.size() < 4)
            start.append(opened.constData(), qMin<qsizetype>(written, 4 - start.size()));
        writeAll(out, openedBytes, written);
        left -= got;
    }
    unsigned char tag[TagSize];
    int tail = 0;
    if (!readable || file.read(reinterpret_cast<char *>(tag), TagSize) != TagSize
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, TagSize, tag) != 1
        || EVP_DecryptFinal_ex(c.ctx, openedBytes, &tail) != 1) {
        // As the whole-file form: the archive's signature means the key was right.
        const bool rightKey = start.startsWith(QByteArrayView(ArchiveSignature, 4));
        throw AppError(decryptFailedMessage(), rightKey ? QStringLiteral("BACKUP_CORRUPT") : QStringLiteral("BACKUP_DECRYPT"));
    }
    writeAll(out, openedBytes, tail);
}
