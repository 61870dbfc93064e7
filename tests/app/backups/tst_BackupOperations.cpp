#include "BackupFixture.h"

#include "app/archive/Zip.h"
#include "app/backups/BackupCipher.h"
#include "app/backups/BackupOperations.h"
#include "app/backups/BackupPassphrase.h"
#include "app/backups/LocalBackupStorage.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/FileStore.h"
#include "support/ShellFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace backupfixture;

namespace {

QString failure(const std::function<void()> &action, QString *code = nullptr)
{
    try {
        action();
    } catch (const AppError &error) {
        if (code)
            *code = error.code();
        return error.message();
    } catch (const std::exception &error) {
        return errorText(error);
    }
    return QStringLiteral("(no error)");
}

QStringList names(const QList<BackupRecord> &records)
{
    QStringList list;
    for (const BackupRecord &record : records)
        list.append(record.name);
    return list;
}

void plant(const QString &name, const QByteArray &bytes = "QBE1 not really")
{
    fileStore().create(LocalBackupStorage::folder() + '/' + name, bytes);
}

QByteArray backupOf(const QJsonObject &meta)
{
    const QJsonObject snapshot{{"meta", meta}, {"tables", QJsonObject()}};
    const QByteArray archive = zip::zipFiles({zip::textEntry("manifest.json", "{}"),
                                              {"data.json", QJsonDocument(snapshot).toJson(QJsonDocument::Compact)}});
    return BackupCipher::encryptBackup(archive, BackupPassphrase::builtIn());
}

} // namespace

class TestBackupOperations : public QObject
{
    Q_OBJECT

private slots:
    void fileNames()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        FakeClock clock(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5)));
        ScopedClock scoped(clock);
        QList<BackupProgress> events;
        const BackupRecord manual = BackupOperations().createBackup([&](const BackupProgress &p) { events.append(p); });
        QCOMPARE(manual.name, QString("quvenda-backup-20250314-093005.qbk"));
        QVERIFY(!manual.automatic);
        QCOMPARE(BackupOperations().createBackup({}, true).name, QString("quvenda-backup-auto-20250314-093005.qbk"));
        // a second manual backup in the same second never replaces the first
        QCOMPARE(BackupOperations().createBackup().name, QString("quvenda-backup-20250314-093005-1.qbk"));
        QStringList steps;
        for (const BackupProgress &p : events)
            if (steps.isEmpty() || steps.last() != p.step)
                steps.append(p.step);
        QCOMPARE(steps, (QStringList{"snapshot", "compress", "encrypt", "store", "done"}));
        QCOMPARE(events.last().name, manual.name);
        const auto listed = BackupOperations().listBackups();
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed.first().location, QDir(dir.localDataDir()).filePath("sqliteBackups"));
        QVERIFY(listed.first().size > 48);
    }

    void createAndRestore()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const QStringList before = dump();
        const BackupRecord saved = BackupOperations().createBackup();
        QueryBuilder::open()->execute("DELETE FROM sale_items");
        QueryBuilder::open()->execute("UPDATE products SET name = 'changed'");
        QStringList steps;
        const auto result = BackupOperations().restoreBackup(saved.name, [&](const BackupProgress &p) {
            if (steps.isEmpty() || steps.last() != p.step)
                steps.append(p.step);
        });
        QCOMPARE(steps, (QStringList{"read", "decrypt", "decompress", "restore", "done"}));
        QCOMPARE(result.tables, 52);
        QCOMPARE(dump(), before);
        QVERIFY(!BackupOperations::isBackupBusy());
    }

    void independentReader()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const BackupRecord saved = BackupOperations().createBackup();
        const QString path = saved.location + '/' + saved.name;
        const QString prefix = dir.root() + "/python-";
        QProcess python;
        python.start("python3", {QUVENDA_TEST_SCRIPTS "/backup_reader_check.py", path, BackupPassphrase::builtIn(), prefix});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const auto files = zip::unzip(BackupCipher::decryptBackup(fileStore().read("sqliteBackups/" + saved.name), BackupPassphrase::builtIn()));
        for (const QString name : {"manifest.json", "data.json"}) {
            QFile theirs(prefix + name);
            QVERIFY(theirs.open(QIODevice::ReadOnly));
            QCOMPARE(theirs.readAll(), files.value(name));
        }
        const QJsonObject manifest = QJsonDocument::fromJson(files.value("manifest.json")).object();
        QCOMPARE(manifest.value("entry").toString(), QString("data.json"));
        QCOMPARE(manifest.value("auto").toBool(), false);
        const QJsonObject data = QJsonDocument::fromJson(files.value("data.json")).object();
        QCOMPARE(data.value("meta").toObject().value("rowCount"), manifest.value("rowCount"));
    }

    void oneOperationAtATime()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        const BackupRecord first = BackupOperations().createBackup();
        QString during;
        const BackupRecord second = BackupOperations().createBackup([&](const BackupProgress &p) {
            if (p.step == "snapshot" && during.isEmpty())
                during = failure([&] { BackupOperations().restoreBackup(first.name); });
        });
        QCOMPARE(during, QString("Another backup operation is in progress"));
        QVERIFY(BackupOperations().exists(second.name));
        QVERIFY(!BackupOperations::isBackupBusy());
    }

    void pruning_data()
    {
        QTest::addColumn<QVariant>("keep");
        QTest::addColumn<int>("deleted");
        QTest::newRow("keep 30") << QVariant(30) << 2;
        QTest::newRow("keep 30.9") << QVariant(30.9) << 2;
        QTest::newRow("keep -1") << QVariant(-1) << 32;
        QTest::newRow("keep text") << QVariant("abc") << 32;
    }
    void pruning()
    {
        QFETCH(QVariant, keep);
        QFETCH(int, deleted);
        TestDataDir dir;
        for (int i = 0; i < 32; ++i)
            plant(QString("quvenda-backup-auto-202501%1-020000.qbk").arg(i + 1, 2, 10, QChar('0')));
        for (int i = 0; i < 5; ++i)
            plant(QString("quvenda-backup-2025020%1-100000.qbk").arg(i + 1));
        QCOMPARE(BackupOperations().pruneAutoBackups(keep), deleted);
        const QStringList left = names(BackupOperations().listBackups());
        QCOMPARE(left.size(), 37 - deleted);
        for (int i = 0; i < 5; ++i)
            QVERIFY(left.contains(QString("quvenda-backup-2025020%1-100000.qbk").arg(i + 1)));
        if (deleted == 2) {
            QVERIFY(!left.contains("quvenda-backup-auto-20250101-020000.qbk"));
            QVERIFY(!left.contains("quvenda-backup-auto-20250102-020000.qbk"));
            QVERIFY(left.contains("quvenda-backup-auto-20250103-020000.qbk"));
        }
    }

    void importNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("automatic becomes imported")
            << "quvenda-backup-auto-20250101-020000.qbk"
            << QStringList{"quvenda-backup-imported-20250101-020000.qbk", "quvenda-backup-imported-20250101-020000-1.qbk"};
        QTest::newRow("forbidden characters") << "a:b?.QBK" << QStringList{"a_b_.qbk", "a_b_-1.qbk"};
        QTest::newRow("a path") << "../../etc/x.qbk" << QStringList{"quvenda-backup-imported.qbk", "quvenda-backup-imported-1.qbk"};
        QTest::newRow("blank") << "   " << QStringList{"quvenda-backup-imported.qbk", "quvenda-backup-imported-1.qbk"};
    }
    void importNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, stored);
        TestDataDir dir;
        MigrationRunner::migrate();
        const BackupRecord made = BackupOperations().createBackup();
        const QByteArray bytes = fileStore().read("sqliteBackups/" + made.name);
        for (const QString &expected : stored) {
            const BackupRecord record = BackupOperations().importBackup(bytes, fileName);
            QCOMPARE(record.name, expected);
            QVERIFY(!record.automatic);
            QCOMPARE(fileStore().read("sqliteBackups/" + expected), bytes);
        }
    }

    void importRefusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("zip") << zip::zipFiles({zip::textEntry("data.json", "{}")}) << "This file is not a recognized Quvenda backup";
        QByteArray damaged = BackupCipher::encryptBackup("archive", BackupPassphrase::builtIn());
        damaged[40] = char(damaged[40] ^ 0x10);
        QTest::newRow("damaged") << damaged << BackupCipher::decryptFailedMessage();
        QTest::newRow("no data") << BackupCipher::encryptBackup(zip::zipFiles({zip::textEntry("manifest.json", "{}")}), BackupPassphrase::builtIn())
                                 << "Backup archive is missing its data";
        QTest::newRow("other format") << backupOf({{"format", "something"}}) << "This file is not a valid Quvenda backup";
        QTest::newRow("other engine") << backupOf({{"format", "quvenda-backup"}, {"dialect", "mysql"}, {"tableOrder", QJsonArray{"brands"}}})
                                      << "This backup was created on a different database engine (mysql) and cannot be restored here";
    }
    void importRefusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TestDataDir dir;
        QCOMPARE(failure([&] { BackupOperations().importBackup(bytes, "upload.qbk"); }), message);
        QVERIFY(BackupOperations().listBackups().isEmpty());
    }

    void deletingAndUnsafeNames()
    {
        TestDataDir dir;
        plant("a.qbk");
        plant("b.qbk");
        const auto outcome = BackupOperations().deleteBackups({"a.qbk", "gone.qbk", "b.qbk"});
        QCOMPARE(outcome.deleted, (QStringList{"a.qbk", "gone.qbk", "b.qbk"}));
        QVERIFY(outcome.failed.isEmpty());
        QVERIFY(!BackupOperations().deleteBackup("gone.qbk"));
        // a file left by an interrupted write does not list as a backup
        plant("quvenda-backup-20250314-093005.qbk.aBcDeF");
        QVERIFY(BackupOperations().listBackups().isEmpty());
        fileStore().createText("keep.txt", "x");
        for (const QString name : {"../keep.txt", "../x.qbk", "a/b.qbk", "a\\b.qbk", "keep.txt", ".qbk"}) {
            QCOMPARE(failure([&] { BackupOperations().deleteBackup(name); }), QString("Invalid backup file name"));
            QCOMPARE(failure([&] { BackupOperations().restoreBackup(name); }), QString("Invalid backup file name"));
        }
        QVERIFY(fileStore().exists("keep.txt"));
    }

    void rightsAreChecked()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const BackupRecord saved = BackupOperations().createBackup();
        QueryBuilder::open()->execute("DELETE FROM sale_items");
        const QStringList before = dump();
        const BackupOperations cashier([](const QString &permission) { return permission == "backups.list"; });
        QString code;
        failure([&] { cashier.restoreBackup(saved.name); }, &code);
        QCOMPARE(code, QString("FORBIDDEN"));
        failure([&] { cashier.deleteBackup(saved.name); }, &code);
        QCOMPARE(code, QString("FORBIDDEN"));
        QCOMPARE(dump(), before);
        QVERIFY(BackupOperations().exists(saved.name));
    }

    void ownersPassphrase()
    {
        ShellFixture fx;
        fx.signInAdmin();
        const BackupRecord withDefault = BackupOperations().createBackup();
        BackupPassphrase::setOwn("the shop's own secret");
        const BackupRecord withOwn = BackupOperations().createBackup({}, true);
        const QByteArray ownFile = fileStore().read("sqliteBackups/" + withOwn.name);
        QCOMPARE(failure([&] { BackupCipher::decryptBackup(ownFile, BackupPassphrase::builtIn()); }), BackupCipher::decryptFailedMessage());
        // both open while the owner's passphrase is set: it is tried first, then the default
        BackupOperations().restoreBackup(withOwn.name);
        BackupOperations().restoreBackup(withDefault.name);
        // without it the file asks for its passphrase
        BackupPassphrase::setOwn({});
        QString code;
        QCOMPARE(failure([&] { BackupOperations().restoreBackup(withOwn.name); }, &code), BackupCipher::decryptFailedMessage());
        QCOMPARE(code, QString("PASSPHRASE_REQUIRED"));
        BackupOperations().restoreBackup(withOwn.name, {}, "the shop's own secret");
    }
};

QTEST_GUILESS_MAIN(TestBackupOperations)
#include "tst_BackupOperations.moc"
