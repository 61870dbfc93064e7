#include "BackupFixture.h"

#include "app/backups/BackupOperations.h"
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

// Every value of every row with the kind the text gave it (integer, real, text, null), by
// table and column name, whatever order the engine lists the columns in.
QStringList values(const QByteArray &snapshot)
{
    QStringList lines;
    const QJsonObject tables = QJsonDocument::fromJson(snapshot).object().value("tables").toObject();
    for (const QString &table : tables.keys()) {
        const QJsonArray rows = tables.value(table).toArray();
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonObject row = rows.at(r).toObject();
            for (const QString &column : row.keys()) {
                const QVariant value = row.value(column).toVariant();
                lines.append(QStringLiteral("%1[%2].%3 = %4:%5").arg(table).arg(r).arg(column, QString::fromLatin1(value.typeName()), value.toString()));
            }
        }
    }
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
            QCOMPARE(fillEveryTable(2, 9001, &lite), 52);
            lite.execute("UPDATE products SET sale_price = 1.0, cost_price = 3, name = ? WHERE id = 9001",
                         {QString("quote \" backslash \\ «نص» \U0001F600")});
            const QStringList before = dump(&lite);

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
            QVERIFY(dump(&lite) != before);
            QCOMPARE(SnapshotRestorer().restoreInto(lite, SqlDialect::Sqlite, source(fromServer)).tables, 52);
            QCOMPARE(dump(&lite), before);
        }
        service.close(key);
    }

    // A restore that fails part-way leaves the build's database as it was.
    void failedRestoreLeavesTheDatabase()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        QueryBuilder::table("brands").insert({{"name", "kept"}});
        const QByteArray good = snapshotOf(SnapshotWriter(BackupOperations::databasePath()));
        QJsonObject snapshot = QJsonDocument::fromJson(good).object();
        QJsonObject tables = snapshot.value("tables").toObject();
        tables.insert("units", QJsonArray{QJsonObject{{"id", 5}, {"name", "piece"}}, QJsonObject{{"id", 5}, {"name", "box"}}});
        snapshot.insert("tables", tables);
        const auto rows = [] { return QueryBuilder::table("brands").get().size() + QueryBuilder::table("units").get().size(); };
        const qsizetype before = rows();
        try {
            SnapshotRestorer().restore(source(QJsonDocument(snapshot).toJson(QJsonDocument::Compact)));
            QFAIL("restored");
        } catch (const AppError &error) {
            QVERIFY2(error.message().startsWith("The backup cannot be restored: row 5 of table \"units\" was refused by the database"),
                     qPrintable(error.message()));
            // never the connection's password
            QVERIFY(!error.message().contains("quvenda-test-pw"));
        }
        QCOMPARE(rows(), before);
        QCOMPARE(QueryBuilder::table("brands").get().value(0).text("name"), QString("kept"));
    }
};

QTEST_GUILESS_MAIN(TestBackupEngines)
#include "tst_BackupEngines.moc"
