#include "BackupFixture.h"

#include "app/backups/BackupOperations.h"
#include "app/backups/BackupRecord.h"
#include "app/backups/SnapshotRestorer.h"
#include "app/backups/SnapshotWriter.h"
#include "app/core/AppError.h"
#include "app/data/AccessQueue.h"
#include "app/data/QueuedConnection.h"
#include "app/i18n/Translator.h"
#include "host/sql/SqlService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace backupfixture;

namespace {

QByteArray snapshotOf(SnapshotWriter writer)
{
    QByteArray text;
    writer.write([&](QByteArrayView piece) { text.append(piece.data(), piece.size()); });
    return text;
}

SnapshotRestorer::OpenText source(const QByteArray &text)
{
    return [text]() -> JsonPullParser::Fill {
        auto at = std::make_shared<qsizetype>(0);
        return [text, at](char *buffer, qint64 max) {
            const qint64 n = qMin<qint64>(max, text.size() - *at);
            memcpy(buffer, text.constData() + *at, size_t(n));
            *at += n;
            return n;
        };
    };
}

// Every row with each value's kind as the text gave it (integer, real, text, null), by table
// and column name, whatever order the engine lists columns and key-less rows in.
QStringList values(const QByteArray &snapshot)
{
    QStringList lines;
    const QJsonObject tables = QJsonDocument::fromJson(snapshot).object().value("tables").toObject();
    for (const QString &table : tables.keys()) {
        for (const QJsonValue &row : tables.value(table).toArray()) {
            QStringList cells;
            const QJsonObject object = row.toObject();
            for (const QString &column : object.keys()) {
                const QVariant value = object.value(column).toVariant();
                cells.append(QStringLiteral("%1=%2:%3").arg(column, QString::fromLatin1(value.typeName()), value.toString()));
            }
            lines.append(table + ": " + cells.join(" | "));
        }
    }
    lines.sort();
    return lines;
}

} // namespace

// A shop moving between engines: its SQLite file restores onto the build's database (the
// server in the server build) and the server's backup restores back into a SQLite file,
// every row and every value's kind unchanged.
class TestBackupEngines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Translator::instance().setLocale("en"); }

    void sqliteBackupRestoresOnTheServerAndBack()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        const QString file = dir.root() + "/shop.db";
        SqlService &service = SqlService::instance();
        const QString key = service.load("sqlite:" + file);
        AccessQueue queue;
        {
            QueuedConnection lite(key, service.hold(key), queue);
            MigrationRunner::runMigrations(lite, SqlDialect::Sqlite);
            // one full row a table (the server's columns are NOT NULL where SQLite's need not be),
            // and NULLs where both engines take them
            QCOMPARE(fillEveryTable(1, 9001, &lite), 52);
            lite.execute("UPDATE products SET sale_price = 1.0, cost_price = 3, description = NULL, barcode = NULL, name = ? "
                         "WHERE id = 9001",
                         {QString("quote \" backslash \\ «نص» \U0001F600")});
            // key-less rows (settings) come back in the key's order, not the file's
            const auto sortedDump = [&lite] {
                QStringList lines = dump(&lite);
                lines.sort();
                return lines;
            };
            const QStringList before = sortedDump();

            const QByteArray fromFile = snapshotOf(SnapshotWriter(file, SqlDialect::Sqlite));
            QCOMPARE(QJsonDocument::fromJson(fromFile).object().value("meta").toObject().value("dialect").toString(), QString("sqlite"));
            const auto restored = SnapshotRestorer().restore(source(fromFile));
            QCOMPARE(restored.tables, 52);

            const QByteArray fromServer = snapshotOf(SnapshotWriter(BackupOperations::databasePath()));
            QCOMPARE(QJsonDocument::fromJson(fromServer).object().value("meta").toObject().value("dialect").toString(),
                     dialectName(dbDialect()));
            QCOMPARE(values(fromServer), values(fromFile));

            // and back, over data that changed meanwhile
            lite.execute("DELETE FROM sale_items");
            lite.execute("UPDATE products SET name = 'changed'");
            QVERIFY(sortedDump() != before);
            QCOMPARE(SnapshotRestorer().restoreInto(lite, SqlDialect::Sqlite, source(fromServer)).tables, 52);
            QCOMPARE(sortedDump(), before);
        }
        service.close(key);
    }

    // A restore that fails part-way leaves the build's database as it was, and never shows
    // the connection's password.
    void failedRestoreLeavesTheDatabase_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused by the database") << "duplicate"
                                                 << "The backup cannot be restored: row 5 of table \"units\" was refused by the database";
        QTest::newRow("a reference to a missing row")
            << "dangling" << "The backup is inconsistent: rows of table \"products\" refer to missing rows of table \"units\"";
        QTest::newRow("a name past its cap")
            << "long name" << "The backup cannot be restored: column \"name\" of row 1 in table \"brands\" holds more than 191 characters";
        QTest::newRow("a value outside a CHECK list")
            << "bogus type"
            << "The backup cannot be restored: column \"product_type\" of row 1 in table \"products\" holds a value this database "
               "does not allow there";
    }
    void failedRestoreLeavesTheDatabase()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestDataDir dir;
        MigrationRunner::migrate();
        QueryBuilder::table("brands").insert({{"name", "kept"}});
        const QByteArray good = snapshotOf(SnapshotWriter(BackupOperations::databasePath()));
        QJsonObject snapshot = QJsonDocument::fromJson(good).object();
        QJsonObject tables = snapshot.value("tables").toObject();
        if (fault == "duplicate")
            tables.insert("units", QJsonArray{QJsonObject{{"id", 5}, {"name", "piece"}}, QJsonObject{{"id", 5}, {"name", "box"}}});
        else if (fault == "long name")
            tables.insert("brands", QJsonArray{QJsonObject{{"id", 1}, {"name", QString(15 << 20, 'x')}}});
        else if (fault == "bogus type")
            tables.insert("products", QJsonArray{QJsonObject{{"id", 1}, {"name", "p"}, {"product_type", "bogus"}}});
        else
            tables.insert("products", QJsonArray{QJsonObject{{"id", 1}, {"name", "p"}, {"unit_id", 777}}});
        snapshot.insert("tables", tables);
        const auto rows = [] { return QueryBuilder::table("brands").get().size() + QueryBuilder::table("units").get().size(); };
        const qsizetype before = rows();
        const QByteArray text = QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
        try {
            SnapshotRestorer().restore(source(text));
            QFAIL("restored");
        } catch (const AppError &error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
            QVERIFY(!error.message().contains("quvenda-test-pw"));
        }
        // import refuses the same file in the same words
        try {
            SnapshotRestorer::check(source(text));
            QFAIL("imported");
        } catch (const AppError &error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
        QCOMPARE(rows(), before);
        QCOMPARE(QueryBuilder::table("brands").get().value(0).text("name"), QString("kept"));
        QVERIFY(QueryBuilder::table("products").get().isEmpty());
    }

    // The operations of the backups page on the build's database: a backup made, the data
    // changed, the backup restored.
    void createAndRestoreOnTheBuildsDatabase()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        QueryBuilder::table("brands").insert({{"name", "before"}});
        const QByteArray before = snapshotOf(SnapshotWriter(BackupOperations::databasePath()));
        const BackupRecord saved = BackupOperations().createBackup();
        QVERIFY(saved.location.endsWith(dbDialect() == SqlDialect::Mysql ? "/mysqlBackups" : "/sqliteBackups"));
        QueryBuilder::table("brands").insert({{"name", "after"}});
        QCOMPARE(BackupOperations().restoreBackup(saved.name).tables, 52);
        QCOMPARE(values(snapshotOf(SnapshotWriter(BackupOperations::databasePath()))), values(before));
    }
};

QTEST_GUILESS_MAIN(TestBackupEngines)
#include "tst_BackupEngines.moc"
