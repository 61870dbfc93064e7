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
#include "support/RefusalText.h"
#include "support/TableChecksums.h"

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

// A new shop's snapshot to craft a bad backup from, with one brand that a refused restore
// must leave in place.
QJsonObject keptShopSnapshot()
{
    MigrationRunner::migrate();
    QueryBuilder::table("brands").insert({{"name", "kept"}});
    return QJsonDocument::fromJson(snapshotOf(SnapshotWriter(BackupOperations::databasePath()))).object();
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
        // past the first thousand rows, where the server's rows go many a statement
        QTest::newRow("refused deep in a long table")
            << "duplicate deep" << "The backup cannot be restored: row 1500 of table \"units\" was refused by the database";
        QTest::newRow("a CHECK list deep in a long table")
            << "bogus type deep"
            << "The backup cannot be restored: column \"product_type\" of row 2200 in table \"products\" holds a value this "
               "database does not allow there";
        // the same in a table the shop held no rows of, and for a unique key beside the
        // primary one
        QTest::newRow("a duplicate id deep in a table that was empty")
            << "duplicate id empty" << "The backup cannot be restored: row 1500 of table \"products\" was refused by the database";
        QTest::newRow("a duplicate uuid deep in a table that was empty")
            << "duplicate uuid empty" << "The backup cannot be restored: row 2300 of table \"products\" was refused by the database";
        // On the server a batch is written while the next ones are read: the refused row is
        // still the one named, and no batch after it is kept.
        QTest::newRow("refused in the second batch, the first one written")
            << "duplicate second batch" << "The backup cannot be restored: row 120 of table \"units\" was refused by the database";
        QTest::newRow("refused in the table's last row")
            << "duplicate last row" << "The backup cannot be restored: row 7 of table \"units\" was refused by the database";
        QTest::newRow("damaged text while batches are written")
            << "damaged deep" << "Backup data is damaged (invalid JSON)";
        // references settled as the rows are read (the parent's rows came first) and ones
        // the database checks (its own table, a parent given later)
        QTest::newRow("a reference to a missing row deep in a long table")
            << "dangling deep"
            << "The backup is inconsistent: rows of table \"products\" refer to missing rows of table \"categories\"";
        QTest::newRow("a reference to a missing row of its own table")
            << "dangling parent"
            << "The backup is inconsistent: rows of table \"products\" refer to missing rows of table \"products\"";
    }
    void failedRestoreLeavesTheDatabase()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestDataDir dir;
        QJsonObject snapshot = keptShopSnapshot();
        QJsonObject tables = snapshot.value("tables").toObject();
        if (fault == "duplicate")
            tables.insert("units", QJsonArray{QJsonObject{{"id", 5}, {"name", "piece"}}, QJsonObject{{"id", 5}, {"name", "box"}}});
        else if (fault == "duplicate deep" || fault == "bogus type deep") {
            const bool duplicate = fault == "duplicate deep";
            QJsonArray long_;
            for (int id = 1; id <= 2500; ++id) {
                if (duplicate)
                    long_.append(QJsonObject{{"id", id == 2300 ? 1500 : id}, {"name", QString("unit %1").arg(id)}});
                else
                    long_.append(QJsonObject{{"id", id}, {"name", "p"}, {"product_type", id == 2200 ? "bogus" : "single"}});
            }
            tables.insert(duplicate ? "units" : "products", long_);
        } else if (fault == "duplicate id empty" || fault == "duplicate uuid empty") {
            const bool ids = fault == "duplicate id empty";
            QJsonArray long_;
            for (int id = 1; id <= 2500; ++id)
                long_.append(QJsonObject{{"id", ids && id == 2300 ? 1500 : id},
                                         {"uuid", QString("u-%1").arg(!ids && id == 2300 ? 1500 : id)},
                                         {"name", QString("p %1").arg(id)}});
            tables.insert("products", long_);
        } else if (fault == "duplicate second batch" || fault == "duplicate last row" || fault == "damaged deep") {
            // the 150th row takes the 120th's id, or the last one the 7th's
            const int clash = fault == "duplicate second batch" ? 150 : fault == "duplicate last row" ? 2500 : 0;
            QJsonArray long_;
            for (int id = 1; id <= 2500; ++id)
                long_.append(QJsonObject{{"id", id == clash ? (clash == 150 ? 120 : 7) : id}, {"name", QString("unit %1").arg(id)}});
            tables.insert("units", long_);
        } else if (fault == "dangling deep" || fault == "dangling parent") {
            const bool parent = fault == "dangling parent";
            tables.insert("categories", QJsonArray{QJsonObject{{"id", 1}, {"name", "c"}}});
            QJsonArray long_;
            for (int id = 1; id <= 2500; ++id) {
                QJsonObject product{{"id", id}, {"name", QString("p %1").arg(id)}, {"category_id", 1}};
                if (id == 2000)
                    product.insert(parent ? "parent_id" : "category_id", 9999);
                else if (parent && id > 1)
                    product.insert("parent_id", id - 1);
                long_.append(product);
            }
            tables.insert("products", long_);
        } else if (fault == "long name")
            tables.insert("brands", QJsonArray{QJsonObject{{"id", 1}, {"name", QString(15 << 20, 'x')}}});
        else if (fault == "bogus type")
            tables.insert("products", QJsonArray{QJsonObject{{"id", 1}, {"name", "p"}, {"product_type", "bogus"}}});
        else
            tables.insert("products", QJsonArray{QJsonObject{{"id", 1}, {"name", "p"}, {"unit_id", 777}}});
        snapshot.insert("tables", tables);
        const auto rows = [] { return QueryBuilder::table("brands").get().size() + QueryBuilder::table("units").get().size(); };
        const qsizetype before = rows();
        QByteArray text = QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
        if (fault == "damaged deep")
            text.replace("{\"id\":2000,", "{\"id\":2000,,");
        try {
            SnapshotRestorer().restore(source(text));
            QFAIL("restored");
        } catch (const AppError &error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
            QVERIFY(!error.message().contains("quvenda-test-pw"));
        }
        // a refusal met by the server's writer thread reads in the user's language as any other
        if (!message.startsWith("Backup data")) {
            const RefusalText refusal = RefusalText::of([&] { SnapshotRestorer().restore(source(text)); });
            QVERIFY2(refusal.en.startsWith(message) && refusal.translated(), qPrintable(refusal.ar));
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

    // References restore whichever way they are settled: to a parent whose rows came first
    // in the file, to one given after (the file's tables stand in name order here), and
    // within one table, over many batches.
    void referencesInEveryOrderRestore()
    {
        TestDataDir dir;
        QJsonObject snapshot = keptShopSnapshot();
        QJsonObject tables = snapshot.value("tables").toObject();
        tables.insert("categories", QJsonArray{QJsonObject{{"id", 1}, {"name", "c"}}});
        tables.insert("units", QJsonArray{QJsonObject{{"id", 1}, {"name", "u"}}});
        QJsonArray products;
        for (int id = 1; id <= 2500; ++id) {
            QJsonObject product{{"id", id}, {"name", QString("p %1").arg(id)}, {"category_id", 1}, {"unit_id", 1}};
            if (id > 1)
                product.insert("parent_id", id - 1);
            products.append(product);
        }
        tables.insert("products", products);
        snapshot.insert("tables", tables);
        SnapshotRestorer().restore(source(QJsonDocument(snapshot).toJson(QJsonDocument::Compact)));
        QCOMPARE(QueryBuilder::table("products").where("unit_id", 1).where("category_id", 1).get().size(), 2500);
    }

    // A backup holding a figure no store writes is refused by table, row and column, as a
    // value of the wrong kind is, with every table as it was; restore and import alike.
    void absurdFiguresAreRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("row");
        QString prefix = QStringLiteral("The backup cannot be restored: column \"%1\" of row %2 in table \"%3\" holds a value "
                                        "this program does not keep there: ");
        QTest::addColumn<QString>("message");
        const auto refused = [&](const char *name, const char *table, const QString &row, const char *column, int id,
                                 const QString &reason) {
            QTest::newRow(name) << QString::fromLatin1(table) << row
                                << prefix.arg(QLatin1String(column)).arg(id).arg(QLatin1String(table)) + reason;
        };
        refused("a price of -5", "products", R"({"id": 3, "name": "p", "sale_price": -5})", "sale_price", 3,
                "Sale Price must be a valid non-negative number.");
        refused("a price of 1e300", "products", R"({"id": 3, "name": "p", "cost_price": 1e300})", "cost_price", 3,
                "The Cost Price field may not be greater than 1,000,000,000,000.");
        // JSON holds no infinity (1e999 is a damaged file): the largest a double holds stands for it.
        refused("a balance of 1e300", "contacts",
                R"({"id": 4, "type": "customer", "name": "c", "contact_number": 1, "balance": 1e300})", "balance", 4,
                "The Balance field may not be greater than 1,000,000,000,000.");
        refused("a commission of 500 %", "contacts",
                R"({"id": 4, "type": "marketer", "name": "m", "contact_number": 1, "commission_type": "percent",
                    "commission_value": 500})",
                "commission_value", 4, "The Commission Value field may not be greater than 100.");
        refused("a tax rate of 150", "tax_rates", R"({"id": 2, "name": "t", "rate": 150})", "rate", 2,
                "The Rate field may not be greater than 100.");
        refused("a percentage offer of 150", "offers",
                R"({"id": 6, "name": "o", "offer_type": "percentage_discount", "value": 150})", "value", 6,
                "The Value field may not be greater than 100.");
        refused("a share of -50", "installment_plan_items", R"({"id": 8, "plan_id": 1, "share_percent": -50})",
                "share_percent", 8, "Share % must be a valid non-negative number.");
        refused("a component of -5", "product_combo_items",
                R"({"id": 9, "combo_product_id": 1, "component_product_id": 2, "quantity": -5})", "quantity", 9,
                "Quantity must be a number greater than zero.");
        refused("a padding of 1e9", "settings", R"({"key": "number_pad_start", "value": "1e9"})", "value", 0,
                "The Value field may not be greater than 10.");
        refused("a store name of 100,000", "branch_settings",
                QStringLiteral(R"({"branch_id": 1, "key": "store_name", "value": "%1"})").arg(QString(100000, 'n')),
                "value", 0, "Store Name may not be longer than 191 characters.");
    }
    void absurdFiguresAreRefused()
    {
        QFETCH(QString, table);
        QFETCH(QString, row);
        QFETCH(QString, message);
        TestDataDir dir;
        // The crafted row goes in as text: JSON has no infinity, and 1e999 reads as one.
        QJsonObject snapshot = keptShopSnapshot();
        QJsonObject tables = snapshot.value("tables").toObject();
        tables.insert(table, QJsonArray{QJsonObject{{"marker", 1}}});
        snapshot.insert("tables", tables);
        QByteArray text = QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
        text.replace(QByteArray("{\"marker\":1}"), row.toUtf8());
        // A settings row has no id: its place in the table names it.
        QString expected = message;
        if (table.endsWith(QLatin1String("settings")))
            expected.replace(QStringLiteral("of row 0"), QStringLiteral("of row #1"));
        const TableChecksums before = TableChecksums::take();
        for (const bool restoring : {true, false}) {
            QString code;
            const RefusalText refusal = RefusalText::of([&] {
                try {
                    if (restoring)
                        SnapshotRestorer().restore(source(text));
                    else
                        SnapshotRestorer::check(source(text));
                } catch (const AppError &error) {
                    code = error.code();
                    throw;
                }
            });
            QCOMPARE(refusal.en, expected);
            QCOMPARE(code, QStringLiteral("BACKUP_FIGURE"));
            QVERIFY2(refusal.translated(), qPrintable(refusal.ar));
        }
        QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
    }

    // What the stores have always written, at the edges of the rules, still restores.
    void anOlderBackupStillRestores()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        QueryBuilder::table("contacts").insert({{"type", "customer"}, {"name", "owed"}, {"contact_number", 1},
                                                {"balance", -250.5}, {"credit_limit", -1}, {"opening_balance", -1e12}});
        QueryBuilder::table("contacts").insert({{"type", "marketer"}, {"name", "m"}, {"contact_number", 1},
                                                {"commission_type", "amount"}, {"commission_value", 500}});
        QueryBuilder::table("tax_rates").insert({{"name", "full"}, {"rate", 100}});
        QueryBuilder::table("products").insert({{"name", "p"}, {"sale_price", 1e12}, {"cost_price", -0.0}});
        QueryBuilder::table("settings").upsert({{"key", "number_pad_start"}, {"value", "10"}}, {"key"});
        QueryBuilder::table("settings").upsert({{"key", "rounding_digits"}, {"value", "abc"}}, {"key"});
        const QByteArray before = snapshotOf(SnapshotWriter(BackupOperations::databasePath()));
        QueryBuilder::table("contacts").destroy();
        SnapshotRestorer().restore(source(before));
        QCOMPARE(values(snapshotOf(SnapshotWriter(BackupOperations::databasePath()))), values(before));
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
