/*
 * Checks how backups are sealed and opened, and which passphrase is used for it. The helpers turn
 * a call into one value a test can compare: the text of a refusal, or the bytes written, with the
 * buffers of the piecewise form set up inside. The tests cross the in-memory form with the
 * piecewise one, so that a file written by either must open with the other, and a faulty file must
 * be refused by both with the same message.
 */
#include "app/backups/BackupCipher.h"
#include "app/backups/BackupPassphrase.h"
#include "app/core/AppError.h"
#include "support/ShellFixture.h"
#include "support/TestDataDir.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

namespace {

// Only an AppError counts as a refusal. Another exception passes through and fails the calling
// test. The decrypted bytes are dropped, since the text alone is compared.
QString failure(QByteArrayView file, const QString &passphrase = BackupPassphrase::builtIn())
{
    try {
        BackupCipher::decryptBackup(file, passphrase);
    } catch (const AppError &error) {
        return error.message();
    }
    // An accepted file yields this text, so a failed comparison shows at once that nothing was
    // refused.
    return QStringLiteral("(no error)");
}

// The same file decrypted a piece at a time: its message and code.
QString streamedFailure(const QByteArray &file, const QString &passphrase = BackupPassphrase::builtIn())
{
    QBuffer in;
    in.setData(file);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    try {
        BackupCipher::decryptBackup(in, out, passphrase);
    } catch (const AppError &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

QByteArray sealedByPieces(const QByteArray &archive, const QString &passphrase)
{
    QBuffer in;
    in.setData(archive);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    BackupCipher::encryptBackup(in, out, passphrase);
    return out.data();
}

QByteArray openedByPieces(const QByteArray &file, const QString &passphrase)
{
    QBuffer in;
    in.setData(file);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    BackupCipher::decryptBackup(in, out, passphrase);
    return out.data();
}

} // namespace

class TestBackupFile : public QObject
{
    Q_OBJECT

private slots:
    void builtInPassphraseShape()
    {
        const QString phrase = BackupPassphrase::builtIn();
        // Everything after the first double colon is taken below, so the 55 characters are 17
        // before it, 2 for the colons and 36 after.
        QCOMPARE(phrase.size(), 55);
        QCOMPARE(phrase.section("::", 1).size(), 36);
    }

    void encryptTwiceDecryptBoth()
    {
        const QByteArray archive = "PK\x03\x04 some archive bytes";
        const QByteArray a = BackupCipher::encryptBackup(archive, "secret");
        const QByteArray b = BackupCipher::encryptBackup(archive, "secret");
        // The same archive and passphrase must give different bytes each time, while the size
        // stays the archive's plus a fixed 48.
        QVERIFY(a != b);
        QCOMPARE(a.size(), archive.size() + 48);
        QCOMPARE(b.size(), a.size());
        QVERIFY(a.startsWith("QBE1"));
        QCOMPARE(BackupCipher::decryptBackup(a, "secret"), archive);
        QCOMPARE(BackupCipher::decryptBackup(b, "secret"), archive);
        QCOMPARE(BackupCipher::decryptBackup(BackupCipher::encryptBackup({}, "x"), "x"), QByteArray());
    }

    // The file written or read a piece at a time is the same file: each form opens the other's,
    // over several pieces and over none.
    void piecesAndWholeAgree_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("small") << QByteArray("PK\x03\x04 some archive bytes");
        QByteArray large("PK\x03\x04");
        // The numbers keep changing, so a piece lost, doubled or out of place alters the bytes.
        // The loop stops at 3,145,745 bytes or slightly more, which is no whole number of
        // mebibytes. The factor is widened because the product passes the 32-bit limit from i =
        // 271182, before that length is reached.
        for (int i = 0; large.size() < 3 * 1024 * 1024 + 17; ++i)
            large.append(QByteArray::number(qint64(i) * 7919));
        QTest::newRow("three pieces and more") << large;
    }
    void piecesAndWholeAgree()
    {
        QFETCH(QByteArray, archive);
        const QByteArray streamed = sealedByPieces(archive, "secret");
        QCOMPARE(streamed.size(), archive.size() + 48);
        QVERIFY(streamed.startsWith("QBE1"));
        QCOMPARE(BackupCipher::decryptBackup(streamed, "secret"), archive);
        QCOMPARE(openedByPieces(BackupCipher::encryptBackup(archive, "secret"), "secret"), archive);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QByteArray good = BackupCipher::encryptBackup("archive", BackupPassphrase::builtIn());
        // One byte decides which refusal applies: 31 bytes are reported as cut short, while 32 are
        // long enough to be tried and then fail to decrypt.
        QTest::newRow("31 bytes") << good.left(31) << BackupCipher::truncatedMessage();
        QTest::newRow("32 bytes") << good.left(32) << BackupCipher::decryptFailedMessage();
        QTest::newRow("bare zip") << QByteArray("PK\x03\x04").append(40, 'x') << BackupCipher::badSignatureMessage();
        // One bit is flipped per row. The file has 7 + 48 = 55 bytes, so the last two positions
        // are 38 and 54. The list starts at 4 because the bytes before it are the signature, whose
        // fault has a message of its own.
        for (const int at : {4, 19, 20, 31, 32, int(good.size()) - 17, int(good.size()) - 1}) {
            QByteArray changed = good;
            changed[at] = char(changed[at] ^ 0x01);
            QTest::newRow(qPrintable(QString("byte %1 changed").arg(at))) << changed << BackupCipher::decryptFailedMessage();
        }
    }
    void refusals()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QCOMPARE(failure(file), message);
        QCOMPARE(streamedFailure(file), message);
    }

    void wrongPassphrase()
    {
        const QByteArray file = BackupCipher::encryptBackup("archive", "one");
        QCOMPARE(failure(file, "two"), BackupCipher::decryptFailedMessage());
        QCOMPARE(streamedFailure(file, "two"), BackupCipher::decryptFailedMessage());
    }

    void recognition_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("recognized");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("three bytes") << QByteArray("QBE") << false;
        // Recognition needs the signature and nothing after it: these four bytes could not be
        // decrypted and are recognized all the same.
        QTest::newRow("signature only") << QByteArray("QBE1") << true;
        QTest::newRow("zip") << QByteArray("PK\x03\x04....") << false;
    }
    void recognition()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, recognized);
        QCOMPARE(BackupCipher::isBackupFile(bytes), recognized);
    }

    void ownersPassphrase()
    {
        ShellFixture fx;
        fx.signInAdmin();
        QVERIFY(BackupPassphrase::usesBuiltIn());
        QCOMPARE(BackupPassphrase::candidates(), QStringList{BackupPassphrase::builtIn()});
        QVERIFY_THROWS_EXCEPTION(AppError, BackupPassphrase::setOwn("short"));
        BackupPassphrase::setOwn("my own passphrase");
        QVERIFY(!BackupPassphrase::usesBuiltIn());
        QCOMPARE(BackupPassphrase::current(), QString("my own passphrase"));
        QCOMPARE(BackupPassphrase::candidates(), (QStringList{"my own passphrase", BackupPassphrase::builtIn()}));
        const auto permissions = QFile::permissions(BackupPassphrase::filePath());
        QVERIFY(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Qt keeps the rights of owner, user, group and others in one hex digit each, so this mask
        // picks the last two.
        QCOMPARE(permissions & 0x00FF, 0); // nothing for the group or others
        // An empty passphrase is not refused as a short one is: it removes the owner's and brings
        // the built-in one back.
        BackupPassphrase::setOwn({});
        QVERIFY(BackupPassphrase::usesBuiltIn());
    }
};

QTEST_GUILESS_MAIN(TestBackupFile)
#include "tst_BackupFile.moc"
