/*
 * Checks the restaurant tables store through its writes, deletes, uniqueness test and filters.
 * Each test builds its own fixture, signs in an admin and writes rows, then compares what the
 * database holds with what the store has loaded. Direct QueryBuilder reads show the saved state,
 * while data() and total() show the loaded page, so the tests call paginate() before looking at
 * either.
 */
#include "app/data/QueryBuilder.h"
#include "app/operations/TableStore.h"
#include "support/ShellFixture.h"

#include <QtTest>

// The restaurant tables store on a real database file.
class TestTableStore : public QObject
{
    Q_OBJECT

private slots:
    void statusIsFreeUnlessBusy_data()
    {
        QTest::addColumn<QVariant>("asked");
        QTest::addColumn<QString>("stored");
        QTest::newRow("busy") << QVariant("busy") << "busy";
        QTest::newRow("free") << QVariant("free") << "free";
        QTest::newRow("anything else") << QVariant("occupied") << "free";
        // The match is exact: "BUSY" differs from "busy" by case alone and is still stored as
        // "free".
        QTest::newRow("upper case is not busy") << QVariant("BUSY") << "free";
        QTest::newRow("empty") << QVariant() << "free";
    }

    void statusIsFreeUnlessBusy()
    {
        QFETCH(QVariant, asked);
        QFETCH(QString, stored);
        ShellFixture fx;
        fx.signInAdmin();
        TableStore tables;
        const qint64 id = tables.createOrUpdate({{"name", "T1"}, {"status", asked}, {"is_active", 1}});
        QCOMPARE(QueryBuilder::table("tables").findById(id).first().text("status"), stored);
        // The page has to be loaded here, because the merge checked below needs a shown row to
        // write into.
        tables.paginate();
        QCOMPARE(tables.setStatus(id, "busy"), QStringLiteral("busy"));
        QCOMPARE(tables.data().first().text("status"), QStringLiteral("busy")); // merged into the shown row
        QCOMPARE(tables.setStatus(id, asked), stored);
        QCOMPARE(QueryBuilder::table("tables").findById(id).first().text("status"), stored);
    }

    void deletingATableKeepsItsSales()
    {
        ShellFixture fx;
        fx.signInAdmin();
        TableStore tables;
        const qint64 used = tables.createOrUpdate({{"name", "Terrace"}, {"status", "busy"}});
        const qint64 other = tables.createOrUpdate({{"name", "Window"}});
        const qint64 sale = QueryBuilder::table("sales").insert({{"table_id", used}, {"grand_total", 40}}).lastInsertId;
        // A sale at the other table is the control: deleting "Terrace" must clear table_id on its
        // own sale and leave this one alone.
        const qint64 elsewhere = QueryBuilder::table("sales").insert({{"table_id", other}, {"grand_total", 9}}).lastInsertId;
        tables.paginate();
        ListStore &list = tables; // the page deletes through the list's interface
        list.destroy(used);
        const SqlRow kept = QueryBuilder::table("sales").findById(sale).first();
        QVERIFY(kept.isNull("table_id"));
        QCOMPARE(kept.toDouble("grand_total"), 40.0);
        QCOMPARE(QueryBuilder::table("sales").findById(elsewhere).first().toInt("table_id"), other);
        QCOMPARE(QueryBuilder::table("tables").count(), qint64(1));
        QCOMPARE(tables.data().size(), 1);
    }

    void namesMayRepeatInTheDatabaseButNotThroughTheForm()
    {
        ShellFixture fx;
        fx.signInAdmin();
        TableStore tables;
        const qint64 first = tables.createOrUpdate({{"name", "Bar"}});
        // This insert goes around the store, and its higher id proves that the database accepted a
        // second "Bar". Uniqueness therefore rests on isUnique().
        QVERIFY(QueryBuilder::table("tables").insert({{"name", "Bar"}}).lastInsertId > first);
        QVERIFY(!tables.isUnique("name", "Bar"));
        QVERIFY(tables.isUnique("name", "Patio"));
    }

    void filtersByStatusAndActiveState()
    {
        ShellFixture fx;
        fx.signInAdmin();
        TableStore tables;
        tables.createOrUpdate({{"name", "A"}, {"status", "busy"}, {"is_active", 1}});
        tables.createOrUpdate({{"name", "B"}, {"status", "free"}, {"is_active", 0}});
        tables.createOrUpdate({{"name", "C"}, {"status", "free"}, {"is_active", 1}});
        tables.setFilter("status", "free");
        tables.paginate();
        QCOMPARE(tables.total().value_or(-1), qint64(2));
        // Filters add up: "free" alone matches B and C, and the active state then leaves C.
        tables.setFilter("is_active", 1);
        tables.paginate();
        QCOMPARE(tables.data().first().text("name"), QStringLiteral("C"));
        // Both filters are still set, yet A and C come back, so listActive() does not apply them.
        QCOMPARE(tables.listActive().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestTableStore)
#include "tst_TableStore.moc"
