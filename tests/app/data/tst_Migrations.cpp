/*
 * Exercises the migration runner on databases in temporary folders: a fresh start, a resumed one,
 * upgrades of databases with recorded data, failing scripts and a process killed midway. Most
 * tests bring a database to a chosen step with builtInUpTo, often load a fixture written for the
 * schema of that step, and then let the remaining steps run. Outcomes are read back through names,
 * scalar and contactReferences. For the kill tests the program starts itself again with a flag,
 * and main sends that child to migrateThenDie instead of the tests.
 */
#include "app/core/AppError.h"
#include "app/data/MigrationRunner.h"
#include "app/data/DbDriver.h"
#include "app/data/QueryBuilder.h"
#include "host/config/AppPaths.h"
#include "host/sql/SqlError.h"
#include "support/TestDataDir.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

#include <sqlite3.h>

namespace {

// The folder is a string literal set at build time and joined to the path by the compiler. A
// fixture that cannot be opened ends the whole program through qFatal, since an empty script would
// let a test run on without its data.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(QUVENDA_FIXTURES_DIR "/migrations/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// The built-in migrations up to and including the one numbered `last` ("041").
QList<Migration> builtInUpTo(const QString &last)
{
    // Compares text, which works because the numbers have three digits with leading zeros: "041"
    // lets "000" to "041" through. The steps keep the order of MigrationRunner::migrations().
    QList<Migration> list;
    for (const Migration &migration : MigrationRunner::migrations())
        if (migration.name.left(3) <= last)
            list.append(migration);
    return list;
}

// Ordered by id, so the list shows the order in which the steps were recorded and can be compared
// with the list of steps that ran.
QStringList names(QueuedConnection &db)
{
    QStringList list;
    for (const SqlRow &row : db.select("SELECT name FROM migrations ORDER BY id"))
        list << row.text("name");
    return list;
}

// Takes the first column of the first row. No row and a stored NULL both give a null QVariant, so
// a caller that must tell them apart has to count rows.
QVariant scalar(QueuedConnection &db, const QString &sql)
{
    const SqlRows rows = db.select(sql);
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

// Every value of every column that refers to a contact, and the row count of every table:
// what a rebuild of contacts must leave exactly as it was.
QMap<QString, QString> contactReferences(QueuedConnection &db)
{
    QMap<QString, QString> snapshot;
    // The migrations table grows during the upgrade under test and sqlite_sequence is SQLite's own
    // bookkeeping, so neither can be expected to stay the same.
    const SqlRows tables = db.select("SELECT name FROM sqlite_master WHERE type = 'table' "
                                     "AND name NOT IN ('migrations', 'sqlite_sequence')");
    for (const SqlRow &table : tables) {
        const QString name = table.text("name");
        snapshot.insert(name + ":count", scalar(db, "SELECT count(*) FROM " + name).toString());
    }
    // The columns are found through the declared foreign keys rather than a fixed list, so a table
    // that gains a reference to contacts is covered without a change here.
    const SqlRows columns = db.select("SELECT m.name AS tbl, f.\"from\" AS col FROM sqlite_master m "
                                      "JOIN pragma_foreign_key_list(m.name) f WHERE m.type = 'table' "
                                      "AND f.\"table\" = 'contacts'");
    for (const SqlRow &column : columns) {
        const QString key = column.text("tbl") + "." + column.text("col");
        QStringList values;
        // Each value is written as rowid=contact. Sale 1 of customer 1 gives "1=1", and if a
        // rebuild cleared the reference it would give "1=", so the two snapshots differ.
        for (const SqlRow &row : db.select("SELECT rowid, " + column.text("col") + " FROM " + column.text("tbl") +
                                           " ORDER BY rowid"))
            values << row.value(0).toString() + "=" + row.value(1).toString();
        snapshot.insert(key, values.join(','));
    }
    // The contacts themselves are kept under a key of their own, with id and uuid, because equal
    // references prove little if the rows they point to were renumbered.
    snapshot.insert("contacts", [&] {
        QStringList rows;
        for (const SqlRow &row : db.select("SELECT id, uuid, type, name, contact_number, balance, credit_limit "
                                           "FROM contacts ORDER BY id"))
            rows << QStringList{row.text("id"), row.text("uuid"), row.text("type"), row.text("name"),
                                row.text("contact_number"), row.text("balance"), row.text("credit_limit")}
                        .join('|');
        return rows.join(';');
    }());
    return snapshot;
}

// The child process of the kill tests: migrates the database of the folders and is killed
// (SIGKILL, as by kill -9) either inside step 021, after its statements ran and before its
// COMMIT ("inside"), or right after the last step committed ("after").
void dieOnCall(sqlite3_context *, int, sqlite3_value **)
{
    // The signal cannot be caught, so no destructor, rollback or closing of the file takes place.
    std::raise(SIGKILL);
}

// Has the form of an SQLite extension entry point, which is why it takes an error text and an API
// table that it leaves alone. Its result is the SQLite code that tells whether the function was
// registered.
int registerDie(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    return sqlite3_create_function(db, "quvenda_test_die", 0, SQLITE_UTF8, nullptr, dieOnCall, nullptr, nullptr);
}

int migrateThenDie(const QString &configDir, const QString &localDataDir, const QString &where)
{
    AppPaths::overrideRoots(configDir, localDataDir);
    // Must come before open: an automatic extension is run for connections opened after it is
    // registered, and the script below needs the function on this connection.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(registerDie));
    auto db = QueryBuilder::open();
    if (where == QLatin1String("inside")) {
        // Steps 000 to 020 are committed first, which makes the 21 records the parent expects.
        MigrationRunner::runMigrations(*db, builtInUpTo("020"));
        QList<Migration> next;
        // Step 021 is built again under its own name with the deadly call as its last statement.
        // The leading semicolon ends the script's own last statement if that has none, and a
        // second one does no harm.
        for (const Migration &migration : MigrationRunner::migrations())
            if (migration.name.startsWith("021_"))
                next << MigrationRunner::fromScript(migration.name, migration.script + ";\nSELECT quvenda_test_die();");
        MigrationRunner::runMigrations(*db, next);
    } else {
        MigrationRunner::runMigrations(*db);
        std::raise(SIGKILL);
    }
    return 3; // not killed: the parent fails
}

} // namespace

// Every migration of the build: a fresh database records them all.
int builtCount()
{
    return int(MigrationRunner::migrations().size());
}

class TestMigrations : public QObject
{
    Q_OBJECT

private slots:
    // Checks the first start on an empty folder: the recorded steps, the seed rows, the settings
    // of the connection and the full list of tables. A new migration that adds or drops a table
    // needs the expected list changed with it.
    void freshDatabase()
    {
        TestDataDir dir;
        const QStringList ran = MigrationRunner::migrate();
        auto db = QueryBuilder::open();

        const QStringList recorded = names(*db);
        QCOMPARE(recorded.size(), builtCount());
        // The runner's result and the table must agree in order as well as in content.
        QCOMPARE(recorded, ran);
        QCOMPARE(recorded.first(), QString("000_create_roles_and_permissions_table"));
        QCOMPARE(recorded.last(), MigrationRunner::migrations().last().name);
        // The position of each step must equal its number, so the fifth is "004_". A skipped or
        // doubled number among the built-in steps fails here.
        for (int i = 0; i < recorded.size(); ++i)
            QCOMPARE(recorded.at(i).left(4), QString::asprintf("%03d_", i));

        const SqlRows branches = db->select("SELECT * FROM branches");
        QCOMPARE(branches.size(), 1);
        QCOMPARE(branches.first().toInt("id"), 1);
        QCOMPARE(branches.first().text("code"), QString("MAIN"));
        QCOMPARE(branches.first().text("name"), QString::fromUtf8("الفرع الرئيسي"));
        QCOMPARE(branches.first().toInt("is_active"), 1);
        QCOMPARE(branches.first().toInt("is_default"), 1);
        // The form of a random uuid: the third group starts with the version digit 4 and the
        // fourth with 8, 9, a or b.
        static const QRegularExpression uuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        QVERIFY2(uuidV4.match(branches.first().text("uuid")).hasMatch(), qPrintable(branches.first().text("uuid")));

        const SqlRows settings = db->select("SELECT \"key\", value FROM settings");
        QCOMPARE(settings.size(), 1);
        QCOMPARE(settings.first().text("key"), QString("rounding_digits"));
        QCOMPARE(settings.first().text("value"), QString("2"));
        // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
        QCOMPARE(scalar(*db, "SELECT (SELECT count(*) FROM users) + (SELECT count(*) FROM roles) + "
                             "(SELECT count(*) FROM contacts)")
                     .toInt(),
                 0);

        // These are read from the connection after the run, so they also show that no step left
        // the journal mode or the checking of references changed.
        QCOMPARE(scalar(*db, "PRAGMA journal_mode").toString(), QString("wal"));
        QCOMPARE(scalar(*db, "PRAGMA foreign_keys").toInt(), 1);
        QVERIFY(db->select("PRAGMA foreign_key_check").isEmpty());

        QStringList tables;
        for (const SqlRow &row : db->select("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND name NOT LIKE 'sqlite_%' ORDER BY name"))
            tables << row.text("name");
        // Kept in the order of character codes, as the query returns it, which puts "branch_user"
        // before "branches". The four names that begin with fts_products_ are tables the full-text
        // index creates for itself.
        const QStringList expected{
            "branch_settings", "branch_user", "branches", "brands", "categories", "category_printers", "contacts",
            "digital_scales", "expense_categories", "expenses", "fts_products", "fts_products_config", "fts_products_data",
            "fts_products_docsize", "fts_products_idx", "installment_contract_items", "installment_contracts",
            "installment_plan_items", "installment_plan_products", "installment_plans", "migrations", "modifiers",
            "offer_branches", "offer_tiers", "offers", "payments", "permissions", "product_branches",
            "product_combo_items", "product_modifiers", "product_offers", "product_units",
            "product_variant_attributes", "products", "purchase_items", "purchase_return_items", "purchase_returns",
            "purchases", "role_has_permissions", "roles", "sale_items", "sale_offers", "sale_partners",
            "sale_return_items", "sale_returns", "sales", "settings", "shifts", "stock_movements",
            "summary_product_days", "tables", "tax_rates", "units", "users", "variation_attribute_values",
            "variation_attributes", "vouchers",
            "warranties", "whatsapp_messages"};
        QCOMPARE(tables, expected);

        // A second start finds everything recorded and runs nothing.
        QCOMPARE(MigrationRunner::migrate(), QStringList());
        QCOMPARE(names(*db).size(), builtCount());
    }

    // Stops after step 048 and checks that the next start runs exactly the rest, in order.
    void resumesAfterTheLastRecorded()
    {
        TestDataDir dir;
        auto db = QueryBuilder::open();
        // 000 to 048 are 49 steps.
        QCOMPARE(MigrationRunner::runMigrations(*db, builtInUpTo("048")).size(), 49);
        QStringList after048;
        // A longer text with the same beginning sorts after the shorter one, so
        // "049_add_whatsapp_messages" is greater than "049" and is taken, while the names starting
        // with "048" are not.
        for (const Migration &migration : MigrationRunner::migrations())
            if (migration.name > QLatin1String("049"))
                after048.append(migration.name);
        QCOMPARE(after048.first(), QString("049_add_whatsapp_messages"));
        QCOMPARE(MigrationRunner::migrate(), after048);
        QCOMPARE(names(*db).size(), builtCount());
    }

    // Databases recorded before a contacts rebuild: nothing that refers to a contact may be
    // cleared or cascaded, the contacts keep their ids and uuids, no id comes back.
    void upgradeKeepsContactReferences_data()
    {
        QTest::addColumn<QStringList>("stages"); // pairs: last migration, fixture script
        QTest::addColumn<QString>("marketerCheck");

        QTest::newRow("recorded up to 041") << QStringList{"041", "recorded_041.sql"} << QString();
        QTest::newRow("recorded up to 045, with marketers")
            << QStringList{"041", "recorded_041.sql", "045", "recorded_045.sql"}
            << QString("SELECT group_concat(id || ':' || marketer_id) FROM sales WHERE marketer_id IS NOT NULL");
    }
    // Builds an old database stage by stage, takes a snapshot of all that refers to contacts, runs
    // the remaining steps and compares. The last part then changes data, to show that the rebuilt
    // table still refuses, clears and cascades as declared.
    void upgradeKeepsContactReferences()
    {
        QFETCH(QStringList, stages);
        QFETCH(QString, marketerCheck);
        TestDataDir dir;
        auto db = QueryBuilder::open();
        // Takes two entries at a time. In the second row of data, the stage "045" runs only 042 to
        // 045, because the earlier steps are already recorded, and its fixture is loaded on the
        // schema of that moment.
        for (int i = 0; i < stages.size(); i += 2) {
            MigrationRunner::runMigrations(*db, builtInUpTo(stages.at(i)));
            db->runScript(fixture(stages.at(i + 1)));
        }
        const auto before = contactReferences(*db);
        const QVariant marketersBefore = marketerCheck.isEmpty() ? QVariant() : scalar(*db, marketerCheck);
        // SQLite keeps here the highest id an AUTOINCREMENT table has given out. A rebuild that
        // lost it could give the id of a deleted contact to a new one.
        const qint64 lastContact = scalar(*db, "SELECT seq FROM sqlite_sequence WHERE name = 'contacts'").toLongLong();

        MigrationRunner::migrate();

        QCOMPARE(names(*db).size(), builtCount());
        const auto after = contactReferences(*db);
        // Walks the keys of the earlier snapshot only: tables and columns added by the later steps
        // have nothing to be compared with.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + after.value(it.key()) + " instead of " + it.value()));
        // Shows that the snapshot held a real reference. Without one, the loop above could pass by
        // comparing empty texts.
        QVERIFY(before.value("sales.customer_id").contains("1=1"));
        if (!marketerCheck.isEmpty())
            QCOMPARE(scalar(*db, marketerCheck), marketersBefore);
        QVERIFY(db->select("PRAGMA foreign_key_check").isEmpty());
        // A rebuild may run with foreign keys off, and they must be on again afterwards or the
        // checks below would not hold.
        QCOMPARE(scalar(*db, "PRAGMA foreign_keys").toInt(), 1);

        // The rebuilt table enforces its references again and admits the new kinds.
        QVERIFY_THROWS_EXCEPTION(SqlError, db->execute("INSERT INTO sales (customer_id) VALUES (999)"));
        const qint64 partner =
            db->execute("INSERT INTO contacts (type, name) VALUES ('partner', 'Omar')").lastInsertId;
        // The new id must lie above every id used before the upgrade, not just above those still
        // present.
        QVERIFY(partner > lastContact);
        db->execute("INSERT INTO sale_partners (sale_id, partner_id, commission) VALUES (1, ?, 2)", {partner});
        // Deleting the customer clears the reference in the sale and keeps the sale. The partner's
        // row hangs on another contact and must stay.
        db->execute("DELETE FROM contacts WHERE id = 1");
        QVERIFY(scalar(*db, "SELECT customer_id FROM sales WHERE id = 1").isNull());
        QCOMPARE(scalar(*db, "SELECT count(*) FROM sale_partners").toInt(), 1);
        // Deleting the partner removes the row in sale_partners with it, unlike the customer
        // above, whose sale only loses its reference.
        db->execute("DELETE FROM contacts WHERE id = ?", {partner});
        QCOMPARE(scalar(*db, "SELECT count(*) FROM sale_partners").toInt(), 0);
    }

    void backfillsStockCosts_data()
    {
        // Each row reads one cost from the same fixture. The costs of sale lines are for the unit
        // sold and those of stock movements for the base unit: the 3-unit pack at 8.1 goes with
        // 2.7 in stock, as 8.1 / 3 = 2.7.
        QTest::addColumn<QString>("query");
        QTest::addColumn<double>("expected");

        QTest::newRow("3-unit pack, latest received purchase before the sale")
            << "SELECT unit_cost FROM sale_items WHERE id = 1" << 8.1;
        QTest::newRow("only a zero-quantity purchase line: cost price")
            << "SELECT unit_cost FROM sale_items WHERE id = 2" << 1.0;
        QTest::newRow("discount reaching the subtotal costs nothing")
            << "SELECT unit_cost FROM sale_items WHERE id = 3" << 0.0;
        QTest::newRow("returned line takes the sold line's cost")
            << "SELECT unit_cost FROM sale_return_items WHERE id = 1" << 8.1;
        QTest::newRow("returned line without a sold line: factor x cost price")
            << "SELECT unit_cost FROM sale_return_items WHERE id = 2" << 8.0;
        QTest::newRow("purchase stock, net of the document discount")
            << "SELECT unit_cost FROM stock_movements WHERE id = 1" << 2.7;
        QTest::newRow("purchase stock with zero quantity has no value")
            << "SELECT unit_cost FROM stock_movements WHERE id = 2" << 0.0;
        QTest::newRow("purchase stock at net factor 0") << "SELECT unit_cost FROM stock_movements WHERE id = 3" << 0.0;
        QTest::newRow("sale stock per base unit") << "SELECT unit_cost FROM stock_movements WHERE id = 4" << 2.7;
        QTest::newRow("sale stock with zero quantity: cost price")
            << "SELECT unit_cost FROM stock_movements WHERE id = 5" << 4.0;
        QTest::newRow("sales return stock per base unit")
            << "SELECT unit_cost FROM stock_movements WHERE id = 6" << 2.7;
        QTest::newRow("sales return stock of an unlinked line")
            << "SELECT unit_cost FROM stock_movements WHERE id = 7" << 4.0;
        QTest::newRow("purchase return stock") << "SELECT unit_cost FROM stock_movements WHERE id = 8" << 2.5;
        QTest::newRow("manual entry: cost price") << "SELECT unit_cost FROM stock_movements WHERE id = 9" << 4.0;
        QTest::newRow("opening stock: cost price") << "SELECT unit_cost FROM stock_movements WHERE id = 10" << 1.0;
    }
    void backfillsStockCosts()
    {
        QFETCH(QString, query);
        QFETCH(double, expected);
        TestDataDir dir;
        auto db = QueryBuilder::open();
        // The fixture needs the schema as it stood after 043. The costs are then written by the
        // later steps, which run in the migrate call.
        MigrationRunner::runMigrations(*db, builtInUpTo("043"));
        db->runScript(fixture("backfill_043.sql"));
        MigrationRunner::migrate();

        const QVariant value = scalar(*db, query);
        // A null would read as 0.0 and pass the rows that expect a cost of 0, so it is refused
        // first.
        QVERIFY2(!value.isNull(), "no cost written");
        // Compared with a tolerance, because values such as 8.1 and 2.7 have no exact binary form.
        QVERIFY2(qAbs(value.toDouble() - expected) < 1e-9,
                 qPrintable(QString("%1 instead of %2").arg(value.toDouble()).arg(expected)));
    }

    // A rebuild checks references before it commits, and this shows that the check must not stop
    // at a broken row that has nothing to do with the rebuilt table.
    void oldDanglingRowElsewhereDoesNotStopTheRebuilds()
    {
        TestDataDir dir;
        auto db = QueryBuilder::open();
        MigrationRunner::runMigrations(*db, builtInUpTo("041"));
        db->runScript(fixture("recorded_041.sql"));
        // A row left behind long ago by something else: its category is gone.
        db->execute("PRAGMA foreign_keys = OFF");
        // Accepted only because foreign keys are off at this moment; category 9999 does not exist.
        db->execute("INSERT INTO products (name, category_id) VALUES ('old', 9999)");
        db->execute("PRAGMA foreign_keys = ON");

        MigrationRunner::migrate();

        QCOMPARE(names(*db).size(), builtCount());
        const SqlRows broken = db->select("PRAGMA foreign_key_check");
        // Just the old row is still reported: the upgrade has neither removed it nor broken
        // another reference.
        QCOMPARE(broken.size(), 1);
        QCOMPARE(broken.first().text("table"), QString("products"));
    }

    void failedMigrationLeavesNothing_data()
    {
        // Each script does some work that succeeds before it goes wrong, so that there is
        // something to undo. The reason is a piece of text the error message must contain.
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("reason");

        QTest::newRow("second statement fails")
            << "INSERT INTO items (name, parent_id) VALUES ('first', 1); INSERT INTO missing VALUES (1);"
            << "no such table: missing";
        QTest::newRow("second statement fails with foreign keys off")
            << "-- foreign_keys: off\nINSERT INTO items (name, parent_id) VALUES ('first', 1); "
               "INSERT INTO missing VALUES (1);"
            << "no such table: missing";
        // The new parents table is empty, so the item that refers to parent 1 loses its target.
        // With foreign keys off no statement fails, and only a check of the references before the
        // commit can find it.
        QTest::newRow("rebuild leaves a reference to the rebuilt table dangling")
            << "-- foreign_keys: off\nINSERT INTO items (name, parent_id) VALUES ('first', 1); "
               "CREATE TABLE parents_new (id INTEGER PRIMARY KEY); DROP TABLE parents; "
               "ALTER TABLE parents_new RENAME TO parents;"
            << "table items";
        QTest::newRow("reference left dangling with foreign keys off")
            << "-- foreign_keys: off\nINSERT INTO items (name, parent_id) VALUES ('first', 1); DELETE FROM parents;"
            << "table items";
    }
    // Runs a sound step, a broken one and a later one, and checks that the broken step is undone
    // as a whole, that the later one is not tried, and that the connection is left as it was.
    void failedMigrationLeavesNothing()
    {
        QFETCH(QString, broken);
        QFETCH(QString, reason);
        TestDataDir dir;
        auto db = QueryBuilder::open();
        // The list is out of order on purpose: the run must go by name, as 000, 001, 002. In list
        // order 002_after would have made its table before the failure, and the check for "later"
        // below would find it.
        const QList<Migration> list{
            MigrationRunner::fromScript("000_base",
                                        "CREATE TABLE parents (id INTEGER PRIMARY KEY); INSERT INTO parents VALUES (1);"
                                        "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, "
                                        "parent_id INTEGER REFERENCES parents (id));"),
            MigrationRunner::fromScript("002_after", "CREATE TABLE later (x INTEGER);"),
            MigrationRunner::fromScript("001_broken", broken),
        };

        try {
            MigrationRunner::runMigrations(*db, list);
            QFAIL("the broken migration did not fail");
        } catch (const AppError &error) {
            // The engine's error must arrive wrapped, with the code and the name of the step, so
            // that the message says which migration stopped the start.
            QCOMPARE(error.code(), QString("MIGRATION_FAILED"));
            QVERIFY2(error.message().startsWith("Migration 001_broken failed: "), qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        QCOMPARE(names(*db), QStringList{"000_base"});
        // The insert of 'first' succeeded within the broken step, so a count of 0 shows that it
        // was rolled back.
        QCOMPARE(scalar(*db, "SELECT count(*) FROM items").toInt(), 0);
        // Two of the scripts empty or replace this table; its one row from 000_base must be back.
        QCOMPARE(scalar(*db, "SELECT count(*) FROM parents").toInt(), 1);
        QCOMPARE(scalar(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'later'").toInt(), 0);
        QCOMPARE(scalar(*db, "PRAGMA foreign_keys").toInt(), 1);
        QVERIFY(!QueryBuilder::inTransaction());

        // Mended, the next start resumes at the failed migration.
        const QList<Migration> mended{list.at(0), list.at(1), MigrationRunner::fromScript("001_broken", "")};
        // 000_base is not run again. The empty script still counts as a step: it is reported as
        // run and clears the way for 002_after.
        QCOMPARE(MigrationRunner::runMigrations(*db, mended), QStringList({"001_broken", "002_after"}));
    }

    void killedMigrationRecovers_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("recorded"); // steps recorded after the kill
        // Steps 000 to 020 are recorded, which is 21; step 021 was cut off before its commit.
        QTest::newRow("inside a step") << "inside" << 21;
        QTest::newRow("after the last step") << "after" << builtCount();
    }

    // The steps commit without a sync each (one at the end): a program killed at any point
    // still leaves a sound file holding every committed step and nothing of the one it was in.
    void killedMigrationRecovers()
    {
        if (dbDialect() != SqlDialect::Sqlite)
            QSKIP("the file of the SQLite build");
        QFETCH(QString, where);
        QFETCH(int, recorded);
        TestDataDir dir;
        QProcess child;
        // Starts this same program in the folders of this test. The flag and its three values make
        // the argc of 5 that main looks for.
        child.start(QCoreApplication::applicationFilePath(), {"--migrate-then-die", dir.configDir(), dir.localDataDir(), where});
        QVERIFY(child.waitForFinished(120000));
        // Death by a signal counts as a crash. Had the child come to its return of 3, the exit
        // would be a normal one and the test would fail here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // SQLite recovers the file by itself when it is opened after the kill: committed work in
        // the journal is kept and the open transaction is dropped.
        auto db = QueryBuilder::open();
        QCOMPARE(scalar(*db, "PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(names(*db).size(), recorded);
        // The table must not be there while step 021 is unrecorded; after the resumed run below it
        // must exist exactly once.
        if (where == "inside")
            QCOMPARE(scalar(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'branch_settings'").toInt(), 0);
        // The next start resumes where the killed one stopped.
        MigrationRunner::runMigrations(*db);
        QCOMPARE(names(*db).size(), builtCount());
        QCOMPARE(scalar(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'branch_settings'").toInt(), 1);
        QVERIFY(db->select("PRAGMA foreign_key_check").isEmpty());
    }

    // The runner may lower the sync level while it works, but the connection must get back the
    // level it had. The level is read from the connection instead of being written here, so the
    // test holds for any setting.
    void keepsTheConnectionsSyncLevel()
    {
        if (dbDialect() != SqlDialect::Sqlite)
            QSKIP("a pragma of SQLite");
        TestDataDir dir;
        auto db = QueryBuilder::open();
        const int level = scalar(*db, "PRAGMA synchronous").toInt();
        MigrationRunner::runMigrations(*db);
        QCOMPARE(scalar(*db, "PRAGMA synchronous").toInt(), level);
    }

    void readsDirectivesAndExpandsTheUuidColumn()
    {
        // The directive stands after an empty line and another comment and is in capitals, so
        // neither its place among the leading comments nor its letter case may matter.
        const Migration rebuild = MigrationRunner::fromScript(
            "x", "\n-- Rebuild.\n-- FOREIGN_KEYS: OFF\nCREATE TABLE t (id INTEGER, {{uuid}});", SqlDialect::Sqlite);
        QVERIFY(rebuild.foreignKeysOff);
        // The placeholder becomes a whole column definition in the given dialect: a TEXT column
        // filled from randomblob here, a CHAR(36) column filled by UUID() for the server below.
        QVERIFY(rebuild.script.contains("uuid TEXT NOT NULL UNIQUE DEFAULT (lower(hex(randomblob(4)))"));
        QVERIFY(!rebuild.script.contains("{{uuid}}"));
        // Only the leading comments count: a directive after the first statement is ignored.
        QVERIFY(!MigrationRunner::fromScript("y", "SELECT 1;\n-- foreign_keys: off\n").foreignKeysOff);
        QVERIFY(MigrationRunner::fromScript("z", "CREATE TABLE t ({{uuid}});", SqlDialect::Mysql)
                    .script.contains("uuid CHAR(36) NOT NULL UNIQUE DEFAULT (UUID())"));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Decided before the test object is made, so the child only migrates and dies. Its number of
    // arguments must match the call in killedMigrationRecovers.
    if (argc == 5 && qstrcmp(argv[1], "--migrate-then-die") == 0)
        return migrateThenDie(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                              QString::fromLocal8Bit(argv[4]));
    TestMigrations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Migrations.moc"
