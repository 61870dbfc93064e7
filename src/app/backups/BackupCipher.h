#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

// The backup file: "QBE1", a 16-byte salt, a 12-byte IV, then the archive encrypted with
// AES-256-GCM (no additional data) followed by its 16-byte tag. The key is PBKDF2-HMAC-SHA256
// of the passphrase's UTF-8 bytes with the salt, 150,000 iterations. Salt and IV are new for
// every file, from the system's secure random source.
class BackupCipher
{
public:
    static constexpr int SignatureSize = 4;
    static constexpr int SaltSize = 16;
    static constexpr int IvSize = 12;
    static constexpr int TagSize = 16;
    static constexpr int HeaderSize = SignatureSize + SaltSize + IvSize;
    static constexpr int Iterations = 150000;

    static QByteArray encryptBackup(QByteArrayView archive, const QString &passphrase);
    // Fails with the truncation, signature or decryption message; never returns a part. The
    // code tells a file too short to hold a tag (BACKUP_TRUNCATED) and a file whose key was
    // right but whose content changed (BACKUP_CORRUPT) from another key (BACKUP_DECRYPT).
    static QByteArray decryptBackup(QByteArrayView file, const QString &passphrase);
    // The same, from the archive's current position to its end into `out`, a piece at a
    // time: memory holds a buffer, not the archive. A failed write throws (a full disk).
    static void encryptBackup(QIODevice &archive, QIODevice &out, const QString &passphrase);
    // The same checks and failures as decryptBackup, the archive written into `out` a piece
    // at a time. The tag is only known at the end: whatever was written before a failure is
    // not the archive, and the caller drops it.
    static void decryptBackup(QIODevice &file, QIODevice &out, const QString &passphrase);
    // At least 4 bytes that begin with the signature; nothing else is examined.
    static bool isBackupFile(QByteArrayView bytes);

    static QString truncatedMessage();
    static QString badSignatureMessage();
    static QString decryptFailedMessage();
};
