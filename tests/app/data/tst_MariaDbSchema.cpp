// The server schema against the SQLite one, and two tills numbering documents at once, on
// a real MariaDB server (scripts/mariadb-test-server.sh).
#include "app/data/DocumentNumbers.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/data/UniqueRefusal.h"
#include "host/config/AppPaths.h"
#include "host/sql/SqlConnection.h"
#include "host/sql/SqlError.h"
#include "host/sql/SqlService.h"
#include "support/TestDataDir.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Sales made by each till; two tills together must end with the numbers 1 to 40.
constexpr int TillSales = 20;

// One till of a second program: its own process, so its own connection to the server.
int runTill(const QString &configDir, const QString &dataDir)
{
    // Comes before the first use of QueryBuilder, so that this process works in the folders of the
    // parent test and not in its own defaults.
    AppPaths::overrideRoots(configDir, dataDir);
    try {
        for (int i = 0; i < TillSales; ++i) {
            // The number is taken and used in one transaction, so both commit or neither does.
            // Were the number committed on its own, a failed insert would leave a gap in the run
            // of numbers.
            QueryBuilder::transaction([](QueuedConnection &) {
                const qint64 number = numbering::allocateNumber(QStringLiteral("invoice"));
                QueryBuilder::table(QStringLiteral("sales")).insert({{QStringLiteral("invoice_number"), number}});
            });
        }
    } catch (const std::exception &error) {
        // The parent forwards this channel to its own output, so the reason shows there; the exit
        // code 1 is what fails the test.
        fprintf(stderr, "till failed: %s\n", error.what());
        return 1;
    }
    QueryBuilder::close();
    return 0;
}

// One column as both engines can state it: name, type family, not-null, default.
struct Column
{
    // The family and the default are held in their normalised form, since the raw texts of the two
    // engines differ even for equal columns. The defaulted comparison covers all four fields.
    QString name, family, defaultValue;
    bool notNull = false;
    bool operator==(const Column &) const = default;
};

// A declared type that is none of these three comes back in lower case instead of being refused,
// so it can still equal the server's fallback, as with DATETIME and datetime.
QString sqliteFamily(const QString &type)
{
    const QString t = type.toUpper();
    if (t == QLatin1String("INTEGER"))
        return QStringLiteral("integer");
    if (t == QLatin1String("REAL"))
        return QStringLiteral("real");
    if (t == QLatin1String("TEXT"))
        return QStringLiteral("text");
    return t.toLower();
}

// Works on DATA_TYPE, which has no length: VARCHAR(191) arrives as varchar and becomes text. The
// ending "text" also takes in mediumtext and longtext. Other types, such as datetime, pass through
// in lower case, as they do in sqliteFamily.
QString serverFamily(const QString &type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("int") || t == QLatin1String("tinyint") || t == QLatin1String("bigint") ||
        t == QLatin1String("smallint"))
        return QStringLiteral("integer");
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("decimal"))
        return QStringLiteral("real");
    if (t == QLatin1String("varchar") || t == QLatin1String("char") || t.endsWith(QLatin1String("text")))
        return QStringLiteral("text");
    return t;
}

// Brings a default to a form both engines share. CURRENT_TIMESTAMP on one side and
// current_timestamp() on the other both become <now>. Other defaults are compared as trimmed
// lower-case text, so letter case does not count.
QString normalDefault(QString value)
{
    value = value.trimmed();
    // An explicit NULL default means the same as none, so both become the empty string.
    if (value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    // SQLite has no uuid function of its own and builds the value from randomblob, while the
    // server calls uuid(). The marker makes the two equal without comparing the long expression.
    if (value.contains(QLatin1String("randomblob")) || value.compare(QLatin1String("uuid()"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("<uuid>");
    value = value.toLower();
    if (value == QLatin1String("current_timestamp()") || value == QLatin1String("current_timestamp"))
        return QStringLiteral("<now>");
    if (value == QLatin1String("curdate()") || value == QLatin1String("current_date"))
        return QStringLiteral("<today>");
    return value;
}

} // namespace

class TestMariaDbSchema : public QObject
{
    Q_OBJECT

    static QString sqlitePath(const TestDataDir &dir) { return QDir(dir.root()).filePath("schema.db"); }


private slots:
    // Builds both schemas from the migrations, the server's through the normal start and SQLite's
    // in a scratch file, then compares tables, columns, references, indexes and seed rows. The
    // differences that are allowed are taken out one by one before each comparison, so a migration
    // added for one engine alone fails here.
    void schemaMatchesTheSqliteOne()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        auto server = QueryBuilder::open();
        const QString key = SqlService::instance().load("sqlite:" + sqlitePath(dir));
        {
            // The block ends the queued connection before its key is closed and the file is opened
            // again directly.
            QueuedConnection lite(key, SqlService::instance().hold(key));
            // The dialect is given twice: once to choose the scripts and once to run them, because
            // this build would otherwise work for the server.
            MigrationRunner::runMigrations(lite, MigrationRunner::migrations(SqlDialect::Sqlite), SqlDialect::Sqlite);
        }
        SqlService::instance().close(key);
        auto lite = SqlConnection::open(sqlitePath(dir));

        QStringList liteTables;
        // The full-text indexes (fts_*) are SQLite's own: the server build scans instead.
        for (const SqlRow &row : lite->select("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                              "'sqlite_%' AND name NOT LIKE 'fts\\_%' ESCAPE '\\' ORDER BY name"))
            liteTables.append(row.text("name"));
        QStringList serverTables;
        for (const SqlRow &row : server->select("SELECT TABLE_NAME AS name FROM information_schema.TABLES WHERE "
                                                "TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"))
            serverTables.append(row.text("name"));
        // Sorted again here because the engines may order names differently: by character code
        // "branch_user" comes before "branches", while a collation that ignores case can put it
        // after.
        liteTables.sort();
        serverTables.sort();
        QCOMPARE(serverTables, liteTables);

        for (const QString &table : liteTables) {
            // Columns, in order (contacts got its later columns at the end on the server).
            QList<Column> liteColumns;
            // SQLite reports an INTEGER PRIMARY KEY as nullable unless NOT NULL is written out,
            // while key columns on the server are never nullable. Counting pk > 0 as not-null
            // evens this out.
            for (const SqlRow &row : lite->select("SELECT name, type, \"notnull\" AS nn, dflt_value AS dflt, pk FROM "
                                                  "pragma_table_info(?) ORDER BY cid",
                                                  {table}))
                liteColumns.append({row.text("name"), sqliteFamily(row.text("type")), normalDefault(row.text("dflt")),
                                    row.toBool("nn") || row.toInt("pk") > 0});
            QList<Column> serverColumns;
            for (const SqlRow &row :
                 server->select("SELECT COLUMN_NAME AS name, DATA_TYPE AS type, IS_NULLABLE AS nullable, COLUMN_DEFAULT "
                                "AS dflt FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                "TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
                                {table}))
                serverColumns.append({row.text("name"), serverFamily(row.text("type")), normalDefault(row.text("dflt")),
                                      row.text("nullable") == QLatin1String("NO")});
            // For this table alone the order of the columns is not compared, only the columns
            // themselves.
            if (table == QLatin1String("contacts")) {
                const auto byName = [](const Column &a, const Column &b) { return a.name < b.name; };
                std::sort(liteColumns.begin(), liteColumns.end(), byName);
                std::sort(serverColumns.begin(), serverColumns.end(), byName);
            }
            // Runs to the longer list, and value(i) gives a blank Column past the end. With 12
            // columns against 11, the last round compares a named column with a blank one and
            // fails, instead of leaving the extra column unnoticed.
            for (qsizetype i = 0; i < std::max(liteColumns.size(), serverColumns.size()); ++i) {
                const Column a = liteColumns.value(i), b = serverColumns.value(i);
                if (!(a == b))
                    QFAIL(qPrintable(QStringLiteral("%1: sqlite %2 %3 notnull=%4 default=%5, server %6 %7 notnull=%8 "
                                                    "default=%9")
                                         .arg(table, a.name, a.family)
                                         .arg(a.notNull)
                                         .arg(a.defaultValue, b.name, b.family)
                                         .arg(b.notNull)
                                         .arg(b.defaultValue)));
            }

            // References and what a deletion does to them; payments.voucher_id is a plain
            // column on the server.
            QStringList liteKeys;
            // Each reference becomes one line of text, such as "customer_id -> contacts SET NULL",
            // so that a changed target or deletion rule shows up as a plain difference.
            for (const SqlRow &row : lite->select("SELECT \"from\" AS col, \"table\" AS ref, on_delete FROM "
                                                  "pragma_foreign_key_list(?)",
                                                  {table})) {
                if (table == QLatin1String("payments") && row.text("col") == QLatin1String("voucher_id"))
                    continue;
                liteKeys.append(row.text("col") + " -> " + row.text("ref") + " " + row.text("on_delete"));
            }
            QStringList serverKeys;
            // KEY_COLUMN_USAGE also lists primary and unique keys. They have no row in
            // REFERENTIAL_CONSTRAINTS, so the inner join leaves only the references.
            for (const SqlRow &row : server->select(
                     "SELECT k.COLUMN_NAME AS col, k.REFERENCED_TABLE_NAME AS ref, r.DELETE_RULE AS on_delete FROM "
                     "information_schema.KEY_COLUMN_USAGE k JOIN information_schema.REFERENTIAL_CONSTRAINTS r ON "
                     "r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME WHERE "
                     "k.TABLE_SCHEMA = DATABASE() AND k.TABLE_NAME = ?",
                     {table}))
                serverKeys.append(row.text("col") + " -> " + row.text("ref") + " " + row.text("on_delete"));
            // Neither query asks for an order, so both lists are sorted before they are compared.
            liteKeys.sort();
            serverKeys.sort();
            QCOMPARE(serverKeys, liteKeys);

            // Unique column sets and the named indexes.
            QSet<QString> liteIndexes;
            for (const SqlRow &index : lite->select("SELECT name, \"unique\" AS u, origin FROM pragma_index_list(?)",
                                                    {table})) {
                QStringList columns;
                // The order of the columns is part of the entry: an index on (a, b) does not equal
                // one on (b, a).
                for (const SqlRow &c : lite->select("SELECT name FROM pragma_index_info(?) ORDER BY seqno",
                                                    {index.text("name")}))
                    columns.append(c.text("name"));
                // Origin "c" marks an index made by CREATE INDEX, whose name must match on the
                // server. The indexes behind UNIQUE and PRIMARY KEY carry names generated by
                // SQLite, so only their columns are kept, as in "unique uuid".
                const bool named = index.text("origin") == QLatin1String("c");
                liteIndexes.insert((index.toBool("u") ? "unique " : "index ") + (named ? index.text("name") + " " : "") +
                                   columns.join(','));
            }
            QSet<QString> serverIndexes;
            // STATISTICS has one row for each column of an index. The grouping folds them into one
            // row with the columns in index order, joined by commas as on the SQLite side.
            for (const SqlRow &index : server->select(
                     "SELECT INDEX_NAME AS name, MIN(NON_UNIQUE) AS nu, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) "
                     "AS cols FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                     "GROUP BY INDEX_NAME",
                     {table})) {
                const QString name = index.text("name");
                const bool unique = index.toInt("nu") == 0;
                // A unique index is compared even if its name starts with fk_; only the plain ones
                // are passed over.
                if (name == QLatin1String("PRIMARY") || (!unique && name.startsWith(QLatin1String("fk_"))))
                    continue; // the key itself, and the indexes InnoDB makes for references
                // An index made by CREATE INDEX must have a name starting with idx_. With another
                // prefix the server's entry would lose its name while SQLite's kept it, and the
                // sets would differ.
                const bool named = name.startsWith(QLatin1String("idx_"));
                serverIndexes.insert((unique ? "unique " : "index ") + (named ? name + " " : "") + index.text("cols"));
            }
            // SQLite indexes a text primary key separately; the server's is the PRIMARY one.
            QSet<QString> litePrimary;
            // Gathers candidates only: every unnamed unique entry of a table that has an automatic
            // primary key index. Removal waits for the next loop, so the set is not changed while
            // it is being walked.
            for (const QString &entry : liteIndexes)
                if (!entry.startsWith("unique idx_") && entry.startsWith("unique ") &&
                    lite->select("SELECT 1 FROM pragma_index_list(?) WHERE origin = 'pk' AND name LIKE "
                                 "'sqlite_autoindex_%'",
                                 {table})
                            .size() > 0)
                    litePrimary.insert(entry);
            // The columns are the part after the last space, so "unique a,b" gives "a,b". An entry
            // goes only if these are exactly the primary key's columns in key order; the other
            // unique constraints stay in the comparison.
            for (const QString &entry : litePrimary) {
                const QString columns = entry.section(' ', -1);
                const SqlRows pkColumns = lite->select("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk",
                                                       {table});
                QStringList names;
                for (const SqlRow &c : pkColumns)
                    names.append(c.text("name"));
                if (names.join(',') == columns)
                    liteIndexes.remove(entry);
            }
            QCOMPARE(serverIndexes, liteIndexes);
        }

        // Seed rows.
        const char *seeds[] = {"SELECT id, name, code, is_active, is_default FROM branches ORDER BY id",
                               "SELECT `key`, `value` FROM settings ORDER BY `key`"};
        for (const char *seed : seeds) {
            // KEY is a reserved word on the server and is quoted there with backticks; double
            // quotes are the standard form that SQLite takes.
            QString liteSql = QString::fromLatin1(seed).replace('`', '"');
            // The counts are compared first, so that at(i) stays within both results in the loop.
            QCOMPARE(server->select(seed).size(), lite->select(liteSql).size());
            for (qsizetype i = 0; i < server->select(seed).size(); ++i)
                QCOMPARE(server->select(seed).at(i).toMap(), lite->select(liteSql).at(i).toMap());
        }
    }

    // The server names a refused key, not its columns: every unique key of the schema is
    // read back into its columns, so that a clash is told by its field.
    void uniqueRefusalsNameTheirColumns()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        auto server = QueryBuilder::open();
        // PRIMARY is left out, so the loop covers the unique keys that have a name of their own.
        const SqlRows keys = server->select(
            "SELECT TABLE_NAME AS tbl, INDEX_NAME AS name, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) AS cols "
            "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND NON_UNIQUE = 0 AND "
            "INDEX_NAME <> 'PRIMARY' GROUP BY TABLE_NAME, INDEX_NAME");
        // Without this, an empty result would pass the loop with nothing checked.
        QVERIFY(!keys.isEmpty());
        for (const SqlRow &key : keys) {
            // Imitates the server's refusal with its code 1062 and no column in the text. For a
            // key named "uuid" on the column uuid, the columns read back must be "uuid"; for a key
            // over several columns their order must match too.
            const SqlError refusal(QStringLiteral("Duplicate entry 'x' for key '%1'").arg(key.text("name")),
                                   SQLITE_CONSTRAINT_UNIQUE, 1062);
            const QString read = uniqueRefusalColumns(refusal).join(',');
            QVERIFY2(read == key.text("cols"), qPrintable(QStringLiteral("%1.%2: %3, not %4")
                                                              .arg(key.text("tbl"), key.text("name"), read, key.text("cols"))));
        }
    }

    // Runs this same program twice as a till, in the folders of this test, and then looks at the
    // numbers both have written. Separate processes matter: two callers within one process could
    // share a connection and would not compete for the number on the server.
    void twoTillsTakeDistinctNumbersAtOnce()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        QueryBuilder::close();
        QList<QProcess *> tills;
        for (int i = 0; i < 2; ++i) {
            auto *till = new QProcess(this);
            till->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Both tills are started before either is waited for, so that their transactions can
            // overlap. The arguments must keep the form main checks: the flag and then the two
            // folders.
            till->start(QCoreApplication::applicationFilePath(), {"--till", dir.configDir(), dir.localDataDir()});
            tills.append(till);
        }
        for (QProcess *till : tills) {
            // A till that hangs, for example on a lock, fails the test after 60 seconds.
            QVERIFY(till->waitForFinished(60'000));
            QCOMPARE(till->exitStatus(), QProcess::NormalExit);
            QCOMPARE(till->exitCode(), 0);
        }
        const SqlRows rows = QueryBuilder::open()->select("SELECT invoice_number FROM sales ORDER BY invoice_number");
        QCOMPARE(rows.size(), 2 * TillSales);
        // Row 0 must hold 1 and row 39 must hold 40. A number given out twice or left out shifts
        // the rows after it, so this one check covers both.
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i).toInt("invoice_number"), i + 1);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The till mode is chosen before any test object exists, so a child does its sales and ends
    // without running the tests, which would start further children.
    if (argc == 4 && qstrcmp(argv[1], "--till") == 0)
        return runTill(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestMariaDbSchema test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MariaDbSchema.moc"
