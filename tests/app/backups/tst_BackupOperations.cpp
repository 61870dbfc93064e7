/*
 * Runs backup, restore, import, download, pruning and deletion on real files in a test directory,
 * with a real database where one is needed, and compares the state before and after. A typical
 * test fills the tables, makes a backup, changes rows or bytes and calls the operation. It then
 * looks at the rows, the files in the backups folder and the message or code of the error. The
 * helpers before the class build faulty files, often by taking a genuine snapshot apart and
 * sealing it again. Operations share one busy state, so some tests also check that it is free once
 * an operation ends.
 */
#include "BackupFixture.h"

#include "app/archive/Zip.h"
#include "app/archive/ZipWriter.h"
#include "app/backups/AutoBackupRunner.h"
#include "app/backups/BackupCipher.h"
#include "app/backups/BackupOperations.h"
#include "app/backups/BackupPassphrase.h"
#include "app/backups/LocalBackupStorage.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/FileStore.h"
#include "support/ShellFixture.h"
#include "app/i18n/Translator.h"
#include "app/shell/LocalStorage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace backupfixture;

namespace {

// A disk that fills up: while it lives no file of this process grows past `bytes` (the
// kernel refuses the write, as it does on a full disk), and the signal of that is ignored.
class FileSizeLimit
{
public:
    // The signal is ignored before the limit drops, because its default action ends the process.
    // With it ignored, a write past the limit merely fails with an error the program can handle.
    // The limit holds for the whole process, so the object should live no longer than the call
    // under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_kept);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_kept;
        // Only the soft limit is lowered. The hard one stays, since a process without privileges
        // could not raise that again in the destructor.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in reverse order: the limit goes up first, so that no write can meet the low limit
    // with the signal's old action back in place.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_kept);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_kept{};
    void (*m_signal)(int) = nullptr;
};

// Runs the action and gives back the text of its error. The code is written for an AppError alone;
// after a success or another exception the caller's string keeps what it held before.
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
    // Stands for success, so that a test can compare it like any message.
    return QStringLiteral("(no error)");
}

QStringList names(const QList<BackupRecord> &records)
{
    QStringList list;
    for (const BackupRecord &record : records)
        list.append(record.name);
    return list;
}

// Puts a file straight into the backups folder, past the checks that an import makes. The default
// bytes carry the signature but cannot be decrypted, which is enough for tests that list, prune or
// delete by name.
void plant(const QString &name, const QByteArray &bytes = "QBE1 not really")
{
    fileStore().create(LocalBackupStorage::folder() + '/' + name, bytes);
}

// The snapshot has no tables, so an import of this file is decided by its meta part. It is sealed
// with the built-in passphrase, which keeps a passphrase error from hiding the one wanted.
QByteArray backupOf(const QJsonObject &meta)
{
    const QJsonObject snapshot{{"meta", meta}, {"tables", QJsonObject()}};
    const QByteArray archive = zip::zipFiles({zip::textEntry("manifest.json", "{}"),
                                              {"data.json", QJsonDocument(snapshot).toJson(QJsonDocument::Compact)}});
    return BackupCipher::encryptBackup(archive, BackupPassphrase::builtIn());
}

// A backup file whose data entry is `prefix`, `unit` `times` over and `suffix`, deflated as
// it is made (a crafted file: small on disk, huge once inflated).
QByteArray craftedBackup(const QByteArray &prefix, const QByteArray &unit, qint64 times, const QByteArray &suffix)
{
    ZipWriter writer(QDateTime::currentDateTime(), 1);
    writer.add("manifest.json", "{}");
    writer.beginEntry("data.json");
    writer.write(prefix);
    // Whole units are gathered into blocks of at most 1 MiB, so that a huge entry is never held
    // inflated here. The unit must be neither empty nor longer than 1 MiB. One of 16 bytes gives
    // 65536 units to a block.
    const QByteArray block = unit.repeated(int((1 << 20) / unit.size()));
    const qint64 perBlock = block.size() / unit.size();
    // The last block is cut to the units still due. With 16-byte units and 100000 times, the first
    // write has 65536 units and the second 34464.
    for (qint64 done = 0; done < times; done += perBlock)
        writer.write(QByteArrayView(block).first(qMin(times - done, perBlock) * unit.size()));
    writer.write(suffix);
    writer.endEntry();
    return BackupCipher::encryptBackup(writer.finish(), BackupPassphrase::builtIn());
}

// Takes the snapshot as raw text and not as a JSON object, so that a test can also seal text that
// is not valid JSON.
QByteArray encrypted(const QByteArray &snapshotText, const QString &passphrase = BackupPassphrase::builtIn())
{
    return BackupCipher::encryptBackup(zip::zipFiles({zip::textEntry("manifest.json", "{}"), {"data.json", snapshotText}}), passphrase);
}

// Opens with the built-in passphrase only, so the record must come from a backup made while no
// passphrase of the owner was set.
QJsonObject snapshotOf(const BackupRecord &record)
{
    const auto files = zip::unzip(BackupCipher::decryptBackup(fileStore().read("sqliteBackups/" + record.name), BackupPassphrase::builtIn()));
    return QJsonDocument::fromJson(files.value("data.json")).object();
}

QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// The last row of `table` in a snapshot with `column` set to the JSON text `json`.
QByteArray withLastRow(QJsonObject snapshot, const QString &table, const QString &column, const QByteArray &json)
{
    // Qt's JSON containers are values: what is read here are copies, and a change reaches the
    // snapshot only because row, table and tables are each put back below. The table needs at
    // least one row, as last() has no answer for an empty array.
    QJsonObject tables = snapshot.value("tables").toObject();
    QJsonArray rows = tables.value(table).toArray();
    QJsonObject row = rows.last().toObject();
    // A column the row does not have is added by this, which is how a test gets one that is
    // unknown to the schema.
    row.insert(column, "@value@");
    rows.replace(rows.size() - 1, row);
    tables.insert(table, rows);
    snapshot.insert("tables", tables);
    // The placeholder goes in as a JSON string and is swapped, quotes included, for the given
    // text. That way the result can hold a number, an overlong string or broken JSON, none of
    // which has to pass through Qt's own types. The placeholder must not occur elsewhere in the
    // data.
    return compact(snapshot).replace("\"@value@\"", json);
}

// Overwrites pages of the database file in the middle, as a failing disk would.
void damagePages(const QString &path, int firstPage, int pages)
{
    // The connection is closed first, so that the next one reads the damaged file and not pages it
    // had already loaded.
    QueryBuilder::close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The damage must fall inside the file, or the write would lengthen it instead of spoiling
    // pages in use. Pages 30 to 37 need more than 38 * 4096 = 155648 bytes. A failed check is
    // recorded and leaves this helper, not the test that called it.
    QVERIFY(file.size() > qint64(firstPage + pages) * 4096);
    QVERIFY(file.seek(qint64(firstPage) * 4096));
    file.write(QByteArray(pages * 4096, char(0x5A)));
}

// Read and write for the owner, nothing for the group or others.
bool ownerOnly(const QString &path)
{
    // The mask 0x00FF covers the digits of group and others. Those of the current user are left
    // out, since Qt reports them beside the owner's.
    const auto permissions = QFile::permissions(path);
    return permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && !(permissions & QFileDevice::ExeOwner)
           && (permissions & 0x00FF) == 0;
}

} // namespace

// Qt Test calls the private slots one after another, and a slot ending in _data supplies the rows
// for the one it is named after. Each test makes its own TestDataDir or ShellFixture before it
// touches the store, so no test relies on files or rows of an earlier one.
class TestBackupOperations : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. Messages are compared as English text, so the locale has to be
    // set before the first of them is made.
    void initTestCase() { Translator::instance().setLocale("en"); }

    void fileNames()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        // The time is fixed because the names are built from it: 14 March 2025, 09:30:05 becomes
        // 20250314-093005. The clock is declared before its scope object and so outlives it.
        FakeClock clock(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5)));
        ScopedClock scoped(clock);
        QList<BackupProgress> events;
        const BackupRecord manual = BackupOperations().createBackup([&](const BackupProgress &p) { events.append(p); });
        QCOMPARE(manual.name, QString("quvenda-backup-20250314-093005.qbk"));
        QVERIFY(!manual.automatic);
        QCOMPARE(BackupOperations().createBackup({}, true).name, QString("quvenda-backup-auto-20250314-093005.qbk"));
        // a second manual backup in the same second never replaces the first
        QCOMPARE(BackupOperations().createBackup().name, QString("quvenda-backup-20250314-093005-1.qbk"));
        // A step may report its progress several times. Neighbouring repeats are folded into one,
        // which leaves the order of the steps to compare.
        QStringList steps;
        for (const BackupProgress &p : events)
            if (steps.isEmpty() || steps.last() != p.step)
                steps.append(p.step);
        QCOMPARE(steps, (QStringList{"snapshot", "compress", "encrypt", "store", "done"}));
        QCOMPARE(events.last().name, manual.name);
        const auto listed = BackupOperations().listBackups();
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed.first().location, QDir(dir.localDataDir()).filePath("sqliteBackups"));
        // Encryption alone adds 48 bytes, so a larger size shows that the file has an archive in
        // it.
        QVERIFY(listed.first().size > 48);
    }

    void createAndRestore()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const QStringList before = dump();
        const BackupRecord saved = BackupOperations().createBackup();
        // One table loses its rows and another has values changed, so the restore has to bring
        // rows back as well as overwrite the ones still there.
        QueryBuilder::open()->execute("DELETE FROM sale_items");
        QueryBuilder::open()->execute("UPDATE products SET name = 'changed'");
        QStringList steps;
        const auto result = BackupOperations().restoreBackup(saved.name, [&](const BackupProgress &p) {
            if (steps.isEmpty() || steps.last() != p.step)
                steps.append(p.step);
        });
        QCOMPARE(steps, (QStringList{"read", "decrypt", "decompress", "restore", "done"}));
        // The number follows the schema: a migration that adds a table to the backup has to raise
        // it here.
        QCOMPARE(result.tables, 52);
        QCOMPARE(dump(), before);
        QVERIFY(!BackupOperations::isBackupBusy());
    }

    // The archive and its sealed copy are written to files of their own in the private
    // backups folder (the owner's only) and never outlive the operation, whether it ends well
    // or a changed file is refused before any row is restored.
    void workFilesNeverStay()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const QStringList before = dump();
        const BackupRecord saved = BackupOperations().createBackup();
        const QDir folder(fileStore().fullPath(LocalBackupStorage::folder()));
        // Hidden files are listed too, so a work file whose name starts with a dot would show up.
        const auto entries = [&] { return folder.entryList(QDir::Files | QDir::Hidden); };
        QCOMPARE(entries(), QStringList{saved.name});
        // The mask 0xF0FF drops the digit of the current user, which Qt fills in when the owner is
        // the one asking. What remains must be exactly read and write for the owner.
        QCOMPARE(QFile::permissions(folder.filePath(saved.name)) & 0xF0FF, QFileDevice::ReadOwner | QFileDevice::WriteOwner); // owner, group, others
        // The changed byte sits 20 from the end. A restore that applied rows while still reading
        // would have altered tables before it came to the fault.
        QByteArray changed = BackupOperations().readBackup(saved.name);
        changed[changed.size() - 20] = char(changed[changed.size() - 20] ^ 0x01); // the archive's last bytes
        LocalBackupStorage().save("changed.qbk", changed);
        // Gives the database a state that differs from the backup, so that rows taken from the
        // changed file could be seen in the dump.
        QueryBuilder::open()->execute("UPDATE products SET name = 'kept'");
        const QStringList kept = dump();
        QVERIFY_THROWS_EXCEPTION(AppError, BackupOperations().restoreBackup("changed.qbk"));
        QCOMPARE(dump(), kept); // no row of it was used
        QCOMPARE(entries(), (QStringList{"changed.qbk", saved.name}));
        // Guards the test itself: if the update had changed nothing, the equal dumps above would
        // prove nothing.
        QVERIFY(kept != before);
    }

    // On a full disk a backup is refused with no file of it left and the earlier backup byte
    // for byte as it was; a restore is refused before any row changes. With room again both work.
    void fullDiskLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<bool>("restoring");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    void fullDiskLeavesEverythingAsItWas()
    {
        QFETCH(bool, restoring);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const BackupRecord earlier = BackupOperations().createBackup();
        const QByteArray earlierBytes = BackupOperations().readBackup(earlier.name);
        // The limit set below is 4096 bytes. The file has to be larger than that, or the operation
        // could finish without ever meeting the limit.
        QVERIFY(earlierBytes.size() > 4096);
        const QDir folder(fileStore().fullPath(LocalBackupStorage::folder()));
        const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
        // After this the rows differ from those in the backup, so a restore that got through in
        // part would change the checksums.
        QueryBuilder::open()->execute("UPDATE products SET name = 'after the backup'");
        const auto before = checksums();
        const auto run = [&] {
            if (restoring)
                BackupOperations().restoreBackup(earlier.name);
            else
                BackupOperations().createBackup();
        };
        // Starts empty and is filled by an AppError only, so an operation that succeeds under the
        // limit fails the comparison below.
        QString code;
        {
            // The inner block ends the limit before the checks, which read files and run the same
            // operation again with room to write.
            const FileSizeLimit full(4096);
            failure(run, &code);
        }
        QCOMPARE(code, QString("BACKUP_WRITE"));
        QVERIFY(!BackupOperations::isBackupBusy());
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(BackupOperations().readBackup(earlier.name), earlierBytes);
        QCOMPARE(checksums(), before);
        QCOMPARE(failure(run), QString("(no error)"));
        // Without the limit a restore brings back the old names and the checksums differ, while a
        // backup leaves the rows alone and they match. Hence equality is expected exactly when not
        // restoring.
        QCOMPARE(checksums() == before, !restoring);
    }

    void independentReader()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const BackupRecord saved = BackupOperations().createBackup();
        const QString path = saved.location + '/' + saved.name;
        // The script receives this prefix and leaves each entry it extracts under it, for example
        // python-data.json. The loop below compares those files byte for byte with what the
        // program's own reader gets.
        const QString prefix = dir.root() + "/python-";
        QProcess python;
        python.start("python3", {QUVENDA_TEST_SCRIPTS "/backup_reader_check.py", path, BackupPassphrase::builtIn(), prefix});
        QVERIFY(python.waitForFinished(60000));
        // The script's error output becomes the failure text, so a fault found there can be read
        // in the test log.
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
        // The row count is stored in both entries, and the two must agree.
        QCOMPARE(data.value("meta").toObject().value("rowCount"), manifest.value("rowCount"));
    }

    void oneOperationAtATime()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        const BackupRecord first = BackupOperations().createBackup();
        QString during;
        // The callback runs while the backup is under way, which makes it the place to try a
        // second operation. The snapshot step may be reported more than once; the test for an
        // empty string lets only the first report try.
        const BackupRecord second = BackupOperations().createBackup([&](const BackupProgress &p) {
            if (p.step == "snapshot" && during.isEmpty())
                during = failure([&] { BackupOperations().restoreBackup(first.name); });
        });
        QCOMPARE(during, QString("Another backup operation is in progress"));
        // Being refused inside the callback must not harm the outer backup: its file exists and
        // the busy state is free again.
        QVERIFY(BackupOperations().exists(second.name));
        QVERIFY(!BackupOperations::isBackupBusy());
    }

    void pruning_data()
    {
        QTest::addColumn<QVariant>("keep");
        QTest::addColumn<int>("deleted");
        // With 32 automatic files planted, keeping 30 deletes 2. A fraction is cut off, so 30.9
        // also keeps 30. A negative number or a text that is no number keeps none, and all 32 go.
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
        // The number is padded to two digits, 01 to 32, so that the names sort in the order of
        // their dates.
        for (int i = 0; i < 32; ++i)
            plant(QString("quvenda-backup-auto-202501%1-020000.qbk").arg(i + 1, 2, 10, QChar('0')));
        for (int i = 0; i < 5; ++i)
            plant(QString("quvenda-backup-2025020%1-100000.qbk").arg(i + 1));
        QCOMPARE(BackupOperations().pruneAutoBackups(keep), deleted);
        const QStringList left = names(BackupOperations().listBackups());
        // 32 automatic and 5 manual files make 37. Pruning may touch the automatic ones only, so
        // 35 or 5 are left.
        QCOMPARE(left.size(), 37 - deleted);
        for (int i = 0; i < 5; ++i)
            QVERIFY(left.contains(QString("quvenda-backup-2025020%1-100000.qbk").arg(i + 1)));
        // The oldest go first: the 1st and 2nd are deleted and the 3rd is the oldest one kept.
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
        // Each row holds the name offered and the names expected for a first and a second import
        // of the same file. An automatic name is changed, so that the stored file no longer counts
        // as automatic.
        QTest::newRow("automatic becomes imported")
            << "quvenda-backup-auto-20250101-020000.qbk"
            << QStringList{"quvenda-backup-imported-20250101-020000.qbk", "quvenda-backup-imported-20250101-020000-1.qbk"};
        QTest::newRow("forbidden characters") << "a:b?.QBK" << QStringList{"a_b_.qbk", "a_b_-1.qbk"};
        // The parts of a path are not picked over for a usable name: the whole is dropped for the
        // default one, just as for a blank name.
        QTest::newRow("a path") << "../../etc/x.qbk" << QStringList{"quvenda-backup-imported.qbk", "quvenda-backup-imported-1.qbk"};
        QTest::newRow("blank") << "   " << QStringList{"quvenda-backup-imported.qbk", "quvenda-backup-imported-1.qbk"};
    }
    void importNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, stored);
        TestDataDir dir;
        MigrationRunner::migrate();
        // An import checks the content before it stores anything, so a genuine backup is needed
        // even though only names are tested.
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
        // The rows go inward layer by layer: no signature, bytes that do not open, an archive
        // without its data entry, a foreign format and last a foreign database engine.
        QTest::newRow("zip") << zip::zipFiles({zip::textEntry("data.json", "{}")}) << "This file is not a recognized Quvenda backup";
        QByteArray damaged = BackupCipher::encryptBackup("archive", BackupPassphrase::builtIn());
        damaged[40] = char(damaged[40] ^ 0x10);
        QTest::newRow("damaged") << damaged << BackupOperations::notOpenedMessage();
        QTest::newRow("no data") << BackupCipher::encryptBackup(zip::zipFiles({zip::textEntry("manifest.json", "{}")}), BackupPassphrase::builtIn())
                                 << "Backup archive is missing its data";
        QTest::newRow("other format") << backupOf({{"format", "something"}}) << "This file is not a valid Quvenda backup";
        QTest::newRow("other engine") << backupOf({{"format", "quvenda-backup"}, {"dialect", "postgres"}, {"tableOrder", QJsonArray{"brands"}}})
                                      << "This backup was created on a different database engine (postgres) and cannot be restored here";
    }
    void importRefusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // No migration runs here, so the refusals have to come from the file and not from a
        // comparison with the tables.
        TestDataDir dir;
        QCOMPARE(failure([&] { BackupOperations().importBackup(bytes, "upload.qbk"); }), message);
        QVERIFY(BackupOperations().listBackups().isEmpty());
    }

    // Import reads the whole file as the restore will: a fault anywhere in it stores nothing.
    void importChecksTheWholeFile_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong kind in the last table")
            << "installment_contract_items" << "amount" << QByteArray("\"a lot\"")
            << "The backup cannot be restored: column \"amount\" of row 9002 in table \"installment_contract_items\" does not hold "
               "the kind of value this database expects";
        QTest::newRow("column missing from the schema")
            << "sale_items" << "no_such_column" << QByteArray("1")
            << "Column \"no_such_column\" of table \"sale_items\" in the backup does not exist in this database";
        // The text lands in the row as it stands, and the doubled comma after the 1 makes the JSON
        // invalid far into the file.
        QTest::newRow("damaged text near the end") << "installment_contract_items" << "amount" << QByteArray("1,,") << "Backup data is damaged (invalid JSON)";
        // 17 << 20 is 17,825,792 characters, 1 MiB above the cap. The quotes are part of the
        // argument because the helper puts in raw JSON.
        QTest::newRow("value over the cap")
            << "sales" << "notes" << QByteArray("\"" + QByteArray(17 << 20, 'n') + "\"")
            << "The backup cannot be restored: column \"notes\" of table \"sales\" holds a value larger than 16 MB, more than any "
               "record needs";
    }
    void importChecksTheWholeFile()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const BackupRecord made = BackupOperations().createBackup();
        const QByteArray bytes = encrypted(withLastRow(snapshotOf(made), table, column, json));
        QCOMPARE(failure([&] { BackupOperations().importBackup(bytes, "upload.qbk"); }), message);
        // The list still holds the one backup made above, so the refused upload left no file
        // behind.
        QCOMPARE(names(BackupOperations().listBackups()), QStringList{made.name});
    }

    // A file cut short or changed is damaged whatever the passphrase; only a file whose tag fails
    // under every key may be another passphrase's, and asks for it.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        const QString damaged = "This backup file is damaged and cannot be opened.";
        const QString notOpened = "This backup could not be opened: it was protected with another passphrase, or the file is damaged.";
        QTest::newRow("cut short") << "cut" << damaged << "BACKUP_FILE_DAMAGED";
        QTest::newRow("a byte of the data changed") << "byte" << damaged << "BACKUP_FILE_DAMAGED";
        QTest::newRow("the tag changed") << "tag" << damaged << "BACKUP_FILE_DAMAGED";
        QTest::newRow("too short for a tag") << "short" << damaged << "BACKUP_FILE_DAMAGED";
        QTest::newRow("header only, cut") << "header" << damaged << "BACKUP_FILE_DAMAGED";
        QTest::newRow("another passphrase") << "passphrase" << notOpened << "PASSPHRASE_REQUIRED";
        // The salt goes into the key, so a changed one gives the wrong key. That cannot be told
        // from a wrong passphrase, and the file asks for one.
        QTest::newRow("the salt changed") << "salt" << notOpened << "PASSPHRASE_REQUIRED";
    }
    void damagedFiles()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        QFETCH(QString, code);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const BackupRecord made = BackupOperations().createBackup();
        QByteArray bytes = fileStore().read("sqliteBackups/" + made.name);
        // Each word picks one kind of damage. Of the two short forms, 40 bytes are fewer than the
        // 48 that encryption adds even to an empty archive, and 20 end before the 32 that a file
        // needs to be tried at all.
        if (damage == "cut")
            bytes.chop(100);
        else if (damage == "byte")
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x40);
        else if (damage == "tag")
            bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x01);
        else if (damage == "short")
            bytes = bytes.left(40);
        else if (damage == "header")
            bytes = bytes.left(20);
        else if (damage == "passphrase")
            bytes = encrypted(compact(snapshotOf(made)), "someone else's passphrase");
        else if (damage == "salt")
            bytes[8] = char(bytes[8] ^ 0x01);
        // The file is planted because an import would refuse it. This way the restore meets the
        // same bytes from inside the backups folder.
        plant("damaged.qbk", bytes);
        const auto before = checksums();
        QString got;
        QCOMPARE(failure([&] { BackupOperations().restoreBackup("damaged.qbk"); }, &got), message);
        QCOMPARE(got, code);
        QCOMPARE(failure([&] { BackupOperations().importBackup(bytes, "upload.qbk"); }, &got), message);
        QCOMPARE(got, code);
        QCOMPARE(checksums(), before);
        // The genuine backup and the planted file make two; a third would mean that the refused
        // import had been stored.
        QCOMPARE(BackupOperations().listBackups().size(), 2);
    }

    // A crafted file of a few megabytes that inflates to far more: refused at the value cap,
    // in bounded memory, with every table as it was.
    void craftedBackupInBoundedMemory()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const QByteArray text = withLastRow(snapshotOf(BackupOperations().createBackup()), "products", "name", "@big@");
        // The marker stands in the text without quotes and divides it in two. The huge string goes
        // between the halves with quotes of its own, and the 5 skipped below is the marker's
        // length.
        const qsizetype at = text.indexOf("@big@");
        // The unit has 16 bytes, so 2^26 of them inflate to 1 GiB, written block by block. The
        // repetition is what lets it deflate to less than the 8 MiB checked next.
        const QByteArray file = craftedBackup(text.left(at) + '"', "lots of nothing ", qint64(1) << 26, '"' + text.mid(at + 5));
        QVERIFY(file.size() < 8 << 20);
        plant("crafted.qbk", file);
        const auto before = checksums();
        // The peak is reset after the file has been built, so that only the restore and the import
        // are measured.
        resetPeakMemory();
        const QString message = "The backup cannot be restored: column \"name\" of table \"products\" holds a value larger than "
                                "16 MB, more than any record needs";
        QCOMPARE(failure([&] { BackupOperations().restoreBackup("crafted.qbk"); }), message);
        QCOMPARE(failure([&] { BackupOperations().importBackup(file, "crafted-upload.qbk"); }), message);
        qInfo("peak memory of the crafted restore and import: %.0f MiB", peakMemoryMiB());
        // The 1 GiB value is over five times this bound, so code that inflated it whole before
        // checking the cap would fail here.
        QVERIFY2(peakMemoryMiB() < 200, qPrintable(QString::number(peakMemoryMiB())));
        QCOMPARE(checksums(), before);
        QVERIFY(!BackupOperations().exists("crafted-upload.qbk"));
    }

    // A damaged database is never backed up: the check refuses before a snapshot is read, the
    // automatic backup neither retries nor prunes, and every older backup stays.
    void damagedDatabaseIsNotBackedUp()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        // More rows than by default, because the pages damaged below must lie within the database
        // file.
        fillEveryTable(60);
        for (int i = 0; i < 5; ++i)
            plant(QString("quvenda-backup-auto-2025010%1-020000.qbk").arg(i + 1));
        // The check passes on the sound database, so the refusal that follows is due to the damage
        // alone.
        BackupOperations::checkDatabase();
        damagePages(dir.databasePath(), 30, 8);
        const QString message = "The database is damaged. Restore a backup; until then no backup is made.";
        QString code;
        QCOMPARE(failure([] { BackupOperations::checkDatabase(); }, &code), message);
        QCOMPARE(code, QString("DB_DAMAGED"));
        QCOMPARE(failure([] { BackupOperations().createBackup(); }, &code), message);
        QCOMPARE(code, QString("DB_DAMAGED"));

        LocalStorage storage(dir.root() + "/local-storage.json");
        AutoBackupRunner runner([] { return std::optional<AutoBackupSettings>({true, "daily", "02:00", 1, 3}); }, storage);
        int waits = 0;
        // Replaces the pause before a retry with a counter: the test never sleeps, and a retry
        // would show as a count above zero.
        runner.setWait([&](int) { ++waits; });
        // Runs the work and what follows it at once, so everything is finished when runIfDue
        // returns and no event loop is needed.
        runner.setExecutor([](std::function<void()> work, std::function<void()> then) {
            work();
            then();
        });
        // The spy must be connected before the run, as the signal is sent during it.
        QSignalSpy checked(&runner, &AutoBackupRunner::checked);
        runner.runIfDue();
        QCOMPARE(checked.size(), 1);
        QCOMPARE(checked.first().at(0).toBool(), false);
        QCOMPARE(checked.first().at(1).toString(), message);
        QCOMPARE(waits, 0);
        QCOMPARE(BackupOperations().listBackups().size(), 5);
        // A refused backup is not recorded as a run.
        QVERIFY(runner.lastRun().isNull());
    }

    void filesAreOwnersOnlyAndDownloadGoesToExports()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        const BackupRecord made = BackupOperations().createBackup();
        QVERIFY(ownerOnly(made.location + '/' + made.name));
        const auto saved = BackupOperations().downloadBackup(made.name);
        // A missing result becomes an empty string and fails the comparison, which ends the test
        // before the value is dereferenced below.
        QCOMPARE(saved.value_or(QString()), "exports/" + made.name);
        QCOMPARE(fileStore().read(*saved), fileStore().read("sqliteBackups/" + made.name));
        QVERIFY(ownerOnly(fileStore().fullPath(*saved)));
        // a second download replaces the copy
        QCOMPARE(BackupOperations().downloadBackup(made.name), saved);
    }

    void deletingAndUnsafeNames()
    {
        TestDataDir dir;
        plant("a.qbk");
        plant("b.qbk");
        const auto outcome = BackupOperations().deleteBackups({"a.qbk", "gone.qbk", "b.qbk"});
        // Deleting several counts a file that is already gone as deleted and not as failed. The
        // form for one name tells the difference and returns false.
        QCOMPARE(outcome.deleted, (QStringList{"a.qbk", "gone.qbk", "b.qbk"}));
        QVERIFY(outcome.failed.isEmpty());
        QVERIFY(!BackupOperations().deleteBackup("gone.qbk"));
        // a file left by an interrupted write does not list as a backup
        plant("quvenda-backup-20250314-093005.qbk.aBcDeF");
        QVERIFY(BackupOperations().listBackups().isEmpty());
        // Lies directly above the backups folder, where the first name of the list would reach it
        // if the path were followed.
        fileStore().createText("keep.txt", "x");
        // The names cover a way out of the folder, both kinds of separator, a wrong suffix and a
        // suffix with nothing before it. Deleting and restoring must refuse them alike.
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
        // Makes the database differ from the backup, so that a restore which slipped past the
        // check would change the dump.
        QueryBuilder::open()->execute("DELETE FROM sale_items");
        const QStringList before = dump();
        // The function given here answers each question about a right. This one grants listing
        // only, so restoring and deleting must both end with FORBIDDEN.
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
        // Made while the owner's passphrase is set, so it is sealed with that one, as the failed
        // attempt with the built-in passphrase shows.
        const BackupRecord withOwn = BackupOperations().createBackup({}, true);
        const QByteArray ownFile = fileStore().read("sqliteBackups/" + withOwn.name);
        QCOMPARE(failure([&] { BackupCipher::decryptBackup(ownFile, BackupPassphrase::builtIn()); }), BackupCipher::decryptFailedMessage());
        // both open while the owner's passphrase is set: it is tried first, then the default
        BackupOperations().restoreBackup(withOwn.name);
        BackupOperations().restoreBackup(withDefault.name);
        // without it the file asks for its passphrase
        BackupPassphrase::setOwn({});
        QString code;
        QCOMPARE(failure([&] { BackupOperations().restoreBackup(withOwn.name); }, &code), BackupOperations::notOpenedMessage());
        QCOMPARE(code, QString("PASSPHRASE_REQUIRED"));
        // The passphrase is handed over for this one call, with an empty progress callback before
        // it. That opens the file although the owner's passphrase has been removed.
        BackupOperations().restoreBackup(withOwn.name, {}, "the shop's own secret");
    }
};

QTEST_GUILESS_MAIN(TestBackupOperations)
#include "tst_BackupOperations.moc"
