#include "app/backups/BackupCipher.h"
#include "app/backups/BackupPassphrase.h"
#include "app/core/AppError.h"
#include "support/ShellFixture.h"
#include "support/TestDataDir.h"

#include <QFile>
#include <QtTest>

namespace {

QString failure(QByteArrayView file, const QString &passphrase = BackupPassphrase::builtIn())
{
    try {
        BackupCipher::decryptBackup(file, passphrase);
    } catch (const AppError &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

class TestBackupFile : public QObject
{
    Q_OBJECT

private slots:
    void builtInPassphraseShape()
    {
        const QString phrase = BackupPassphrase::builtIn();
        QCOMPARE(phrase.size(), 55);
        QCOMPARE(phrase.section("::", 1).size(), 36);
    }

    void encryptTwiceDecryptBoth()
    {
        const QByteArray archive = "PK\x03\x04 some archive bytes";
        const QByteArray a = BackupCipher::encryptBackup(archive, "secret");
        const QByteArray b = BackupCipher::encryptBackup(archive, "secret");
        QVERIFY(a != b);
        QCOMPARE(a.size(), archive.size() + 48);
        QCOMPARE(b.size(), a.size());
        QVERIFY(a.startsWith("QBE1"));
        QCOMPARE(BackupCipher::decryptBackup(a, "secret"), archive);
        QCOMPARE(BackupCipher::decryptBackup(b, "secret"), archive);
        QCOMPARE(BackupCipher::decryptBackup(BackupCipher::encryptBackup({}, "x"), "x"), QByteArray());
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QByteArray good = BackupCipher::encryptBackup("archive", BackupPassphrase::builtIn());
        QTest::newRow("31 bytes") << good.left(31) << BackupCipher::truncatedMessage();
        QTest::newRow("32 bytes") << good.left(32) << BackupCipher::decryptFailedMessage();
        QTest::newRow("bare zip") << QByteArray("PK\x03\x04").append(40, 'x') << BackupCipher::badSignatureMessage();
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
    }

    void wrongPassphrase()
    {
        const QByteArray file = BackupCipher::encryptBackup("archive", "one");
        QCOMPARE(failure(file, "two"), BackupCipher::decryptFailedMessage());
    }

    void recognition_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("recognized");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("three bytes") << QByteArray("QBE") << false;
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
        QCOMPARE(permissions & 0x00FF, 0); // nothing for the group or others
        BackupPassphrase::setOwn({});
        QVERIFY(BackupPassphrase::usesBuiltIn());
    }
};

QTEST_GUILESS_MAIN(TestBackupFile)
#include "tst_BackupFile.moc"
