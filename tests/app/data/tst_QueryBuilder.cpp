#include "app/core/AppError.h"
#include "app/data/DbConfig.h"
#include "app/data/QueryBuilder.h"
#include "support/TestDataDir.h"

#include <QtTest>

#include <functional>

using BuildFn = std::function<SqlStatement()>;
Q_DECLARE_METATYPE(BuildFn)

namespace {

QueryBuilder sqlite(const QString &table)
{
    return std::move(QueryBuilder::table(table).dialect(SqlDialect::Sqlite));
}

QueryBuilder mysql(const QString &table)
{
    return std::move(QueryBuilder::table(table).dialect(SqlDialect::Mysql));
}

} // namespace

class TestQueryBuilder : public QObject
{
    Q_OBJECT

private slots:
    void renders_data()
    {
        QTest::addColumn<BuildFn>("build");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");

        QTest::newRow("two-argument where is equality")
            << BuildFn([] { return sqlite("t").where("a", 5).toGet(); })
            << R"(SELECT * FROM t WHERE "a" = ?)" << QVariantList{5};
        QTest::newRow("!= null is IS NOT NULL")
            << BuildFn([] { return sqlite("t").where("a", "!=", QVariant()).toGet(); })
            << R"(SELECT * FROM t WHERE "a" IS NOT NULL)" << QVariantList{};
        QTest::newRow("null value is IS NULL")
            << BuildFn([] { return sqlite("t").where("a", QVariant()).toGet(); })
            << R"(SELECT * FROM t WHERE "a" IS NULL)" << QVariantList{};
        QTest::newRow("or condition")
            << BuildFn([] { return sqlite("t").where("x", 1).orWhere("y", 2).toGet(); })
            << R"(SELECT * FROM t WHERE "x" = ? OR "y" = ?)" << QVariantList{1, 2};
        QTest::newRow("group joins by its first condition's type")
            << BuildFn([] {
                   return sqlite("t")
                       .where("x", 1)
                       .group([](QueryBuilder &q) { q.orWhere("y", 2).orWhere("z", 3); })
                       .toGet();
               })
            << R"(SELECT * FROM t WHERE "x" = ? OR ("y" = ? OR "z" = ?))" << QVariantList{1, 2, 3};
        QTest::newRow("group first in the list")
            << BuildFn([] {
                   return sqlite("t").group([](QueryBuilder &q) { q.like("name", "a").orLike("sku", "a"); })
                       .where("is_active", 1)
                       .toGet();
               })
            << R"(SELECT * FROM t WHERE ("name" like ? ESCAPE '\' OR "sku" like ? ESCAPE '\') AND "is_active" = ?)"
            << QVariantList{"%a%", "%a%", 1};
        QTest::newRow("empty whereIn")
            << BuildFn([] { return sqlite("t").whereIn("id", {}).toGet(); })
            << R"(SELECT * FROM t WHERE "id" IN ())" << QVariantList{};
        QTest::newRow("empty whereIn on a server")
            << BuildFn([] { return mysql("t").where("a", 1).whereIn("id", {}).toGet(); })
            << R"(SELECT * FROM t WHERE `a` = ? AND 1 = 0)" << QVariantList{1};
        QTest::newRow("whereIn binds in order")
            << BuildFn([] { return sqlite("t").whereIn("id", {3, 1, 2}).toGet(); })
            << R"(SELECT * FROM t WHERE "id" IN (?, ?, ?))" << QVariantList{3, 1, 2};
        QTest::newRow("dotted order column")
            << BuildFn([] { return sqlite("products as p").orderByDesc("p.created_at").toGet(); })
            << R"(SELECT * FROM products as p ORDER BY "p"."created_at" DESC)" << QVariantList{};
        QTest::newRow("default order column is id")
            << BuildFn([] { return sqlite("t").orderByAsc().toGet(); })
            << R"(SELECT * FROM t ORDER BY "id" ASC)" << QVariantList{};
        QTest::newRow("re-ordered column keeps its place")
            << BuildFn([] { return sqlite("t").orderByAsc("a").orderByAsc("b").orderByDesc("a").toGet(); })
            << R"(SELECT * FROM t ORDER BY "a" DESC, "b" ASC)" << QVariantList{};
        QTest::newRow("joins, select list, group and paging")
            << BuildFn([] {
                   return sqlite("products as p")
                       .select("p.*", "c.name AS category")
                       .leftJoin("categories as c", "c.id", "=", "p.category_id")
                       .where("p.price", ">", 2)
                       .groupBy("p.id")
                       .limit(10)
                       .offset(20)
                       .toGet();
               })
            << R"(SELECT p.*, c.name AS category FROM products as p LEFT JOIN categories as c ON c.id = p.category_id WHERE "p"."price" > ? GROUP BY "p"."id" LIMIT ? OFFSET ?)"
            << QVariantList{2, 10, 20};
        QTest::newRow("limit 0 counts as set")
            << BuildFn([] { return sqlite("t").limit(0).toGet(); })
            << R"(SELECT * FROM t LIMIT ?)" << QVariantList{0};
        QTest::newRow("first")
            << BuildFn([] { return sqlite("t").where("a", 1).toFirst(); })
            << R"(SELECT * FROM t WHERE "a" = ? LIMIT 1)" << QVariantList{1};
        QTest::newRow("exists uses short clauses")
            << BuildFn([] { return sqlite("t").where("a", 1).orderByAsc().limit(3).toExists(); })
            << R"(SELECT EXISTS (SELECT 1 FROM t WHERE "a" = ?) AS exists_value)" << QVariantList{1};
        QTest::newRow("count")
            << BuildFn([] { return sqlite("t").where("a", 1).toCount(); })
            << R"(SELECT COUNT(*) as count FROM t WHERE "a" = ?)" << QVariantList{1};
        QTest::newRow("grouped total counts groups")
            << BuildFn([] { return sqlite("t").groupBy("kind").toTotal(); })
            << R"(SELECT COUNT(*) as count FROM (SELECT 1 FROM t GROUP BY "kind") AS grouped_rows)"
            << QVariantList{};
        QTest::newRow("max quotes its column")
            << BuildFn([] { return sqlite("sales").toMax("invoice_number"); })
            << R"(SELECT MAX("invoice_number") as max FROM sales)" << QVariantList{};
        QTest::newRow("insert")
            << BuildFn([] { return sqlite("t").toInsert({{"name", "a"}, {"price", 2.5}}); })
            << R"(INSERT INTO t ("name", "price") VALUES (?, ?))" << QVariantList{"a", 2.5};
        QTest::newRow("pulckInsert")
            << BuildFn([] { return sqlite("t").toPulckInsert({{{"a", 1}, {"b", 2}}, {{"a", 3}, {"b", 4}}}); })
            << R"(INSERT INTO t ("a", "b") VALUES (?, ?), (?, ?))" << QVariantList{1, 2, 3, 4};
        QTest::newRow("update binds record then conditions")
            << BuildFn([] { return sqlite("t").where("id", 9).toUpdate({{"name", "n"}, {"price", 1}}); })
            << R"(UPDATE t SET "name" = ?, "price" = ? WHERE "id" = ?)" << QVariantList{"n", 1, 9};
        QTest::newRow("pulckUpdate")
            << BuildFn([] { return sqlite("t").toPulckUpdate({{{"id", 1}, {"price", 5}}, {{"id", 2}, {"price", 7}}}); })
            << R"(UPDATE t SET "price" = CASE WHEN "id" = ? THEN ? WHEN "id" = ? THEN ? END WHERE "id" IN (?, ?))"
            << QVariantList{1, 5, 2, 7, 1, 2};
        QTest::newRow("destroy")
            << BuildFn([] { return sqlite("t").where("a", "<", 3).toDestroy(); })
            << R"(DELETE FROM t WHERE "a" < ?)" << QVariantList{3};
        QTest::newRow("bare destroy")
            << BuildFn([] { return sqlite("t").toDestroy(); }) << R"(DELETE FROM t)" << QVariantList{};
        QTest::newRow("sqlite upsert")
            << BuildFn([] { return sqlite("settings").toUpsert({{"key", "k"}, {"value", "v"}}, {"key"}); })
            << R"(INSERT INTO settings ("key", "value") VALUES (?, ?) ON CONFLICT("key") DO UPDATE SET "key" = excluded."key", "value" = excluded."value")"
            << QVariantList{"k", "v"};
        QTest::newRow("mysql upsert and quoting")
            << BuildFn([] { return mysql("settings").toUpsert({{"key", "k"}, {"value", "v"}}, {"key"}); })
            << "INSERT INTO settings (`key`, `value`) VALUES (?, ?) ON DUPLICATE KEY UPDATE `key` = VALUES(`key`), `value` = VALUES(`value`)"
            << QVariantList{"k", "v"};
        QTest::newRow("mysql dotted quoting")
            << BuildFn([] { return mysql("products as p").where("p.id", 1).toGet(); })
            << "SELECT * FROM products as p WHERE `p`.`id` = ?" << QVariantList{1};
        QTest::newRow("when truthy")
            << BuildFn([] {
                   return sqlite("t")
                       .when(QStringLiteral("abc"), [](QueryBuilder &q, const QVariant &v) { q.like("name", v.toString()); })
                       .when(QString(), [](QueryBuilder &q, const QVariant &) { q.where("never", 1); },
                             [](QueryBuilder &q, const QVariant &) { q.where("otherwise", 1); })
                       .when(0, [](QueryBuilder &q, const QVariant &) { q.where("zero", 1); })
                       .toGet();
               })
            << R"(SELECT * FROM t WHERE "name" like ? ESCAPE '\' AND "otherwise" = ?)" << QVariantList{"%abc%", 1};
        QTest::newRow("like matches wildcards as themselves")
            << BuildFn([] { return sqlite("t").like("name", R"(100%_a\b)").toGet(); })
            << R"(SELECT * FROM t WHERE "name" like ? ESCAPE '\')" << QVariantList{R"(%100\%\_a\\b%)"};
        QTest::newRow("like in the MySQL dialect")
            << BuildFn([] { return mysql("t").orLike("name", "_").toGet(); })
            << R"(SELECT * FROM t WHERE `name` like ? ESCAPE '\\')" << QVariantList{R"(%\_%)"};
        QTest::newRow("a plain like operator is left as given")
            << BuildFn([] { return sqlite("t").where("name", "like", "a%").toGet(); })
            << R"(SELECT * FROM t WHERE "name" like ?)" << QVariantList{"a%"};
        QTest::newRow("raw select and derived table bind in text order")
            << BuildFn([] {
                   return sqlite("products as p")
                       .select("p.id")
                       .selectRaw("(SELECT COUNT(*) FROM o WHERE o.at <= ?) AS n", {"2026-01-01"})
                       .leftJoinSub({"(SELECT product_id FROM ofr_src WHERE at >= ?) ofr", {"now"}}, "ofr.product_id", "=",
                                    "COALESCE(p.parent_id, p.id)")
                       .where("p.is_active", 1)
                       .limit(5)
                       .toGet();
               })
            << R"(SELECT p.id, (SELECT COUNT(*) FROM o WHERE o.at <= ?) AS n FROM products as p LEFT JOIN (SELECT product_id FROM ofr_src WHERE at >= ?) ofr ON ofr.product_id = COALESCE(p.parent_id, p.id) WHERE "p"."is_active" = ? LIMIT ?)"
            << QVariantList{"2026-01-01", "now", 1, 5};
        QTest::newRow("the count of a paged query keeps the join's values")
            << BuildFn([] {
                   return sqlite("products as p")
                       .joinSub({"(SELECT id FROM b WHERE n = ?) pbr", {7}}, "pbr.id", "=", "p.id")
                       .where("p.a", 2)
                       .toTotal();
               })
            << R"(SELECT COUNT(*) as count FROM products as p INNER JOIN (SELECT id FROM b WHERE n = ?) pbr ON pbr.id = p.id WHERE "p"."a" = ?)"
            << QVariantList{7, 2};
    }
    void renders()
    {
        QFETCH(BuildFn, build);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        const SqlStatement statement = build();
        QCOMPARE(statement.sql, sql);
        QCOMPARE(statement.values, values);
    }

    // Texts are reused for builders of the same shape: what differs in the shape (a null
    // test, a list size, a record's keys) must still render anew, and values are never reused.
    void reusedTextsFollowTheShape()
    {
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(sqlite("t").where("a", 5).toGet().values, QVariantList{5});
            QCOMPARE(sqlite("t").where("a", 6).toGet().values, QVariantList{6});
            QCOMPARE(sqlite("t").where("a", QVariant()).toGet().sql, QStringLiteral(R"(SELECT * FROM t WHERE "a" IS NULL)"));
            QCOMPARE(sqlite("t").where("a", "!=", 1).toGet().sql, QStringLiteral(R"(SELECT * FROM t WHERE "a" != ?)"));
            QCOMPARE(sqlite("t").whereIn("a", {1, 2}).toFirst().sql,
                     QStringLiteral(R"(SELECT * FROM t WHERE "a" IN (?, ?) LIMIT 1)"));
            const SqlStatement three = sqlite("t").whereIn("a", {7, 8, 9}).toFirst();
            QCOMPARE(three.sql, QStringLiteral(R"(SELECT * FROM t WHERE "a" IN (?, ?, ?) LIMIT 1)"));
            QCOMPARE(three.values, (QVariantList{7, 8, 9}));
            QCOMPARE(sqlite("t").toInsert({{"a", 1}}).sql, QStringLiteral(R"(INSERT INTO t ("a") VALUES (?))"));
            QCOMPARE(sqlite("t").toInsert({{"b", 2}}).sql, QStringLiteral(R"(INSERT INTO t ("b") VALUES (?))"));
            QCOMPARE(sqlite("u").toInsert({{"b", 3}}).values, QVariantList{3});
            QCOMPARE(mysql("u").toInsert({{"b", 3}}).sql, QStringLiteral("INSERT INTO u (`b`) VALUES (?)"));
            const SqlStatement update = sqlite("t").where("id", round).toUpdate({{"name", "x"}});
            QCOMPARE(update.values, (QVariantList{"x", round}));
            QCOMPARE(sqlite("t").limit(5).offset(10).toGet().values, (QVariantList{5, 10}));
            QCOMPARE(sqlite("t").limit(5).toGet().sql, QStringLiteral("SELECT * FROM t LIMIT ?"));
            // A like() and a plain like operator differ in shape; derived values are never reused.
            QCOMPARE(sqlite("t").where("n", "like", "a").toGet().sql, QStringLiteral(R"(SELECT * FROM t WHERE "n" like ?)"));
            QVERIFY(sqlite("t").like("n", "a").toGet().sql.endsWith("ESCAPE '\\'"));
            const auto derived = [](int value) {
                return sqlite("t").joinSub({"(SELECT id FROM u WHERE v = ?) d", {value}}, "d.id", "=", "t.id").toGet();
            };
            QCOMPARE(derived(round).values, QVariantList{round});
            QCOMPARE(derived(round + 10).values, QVariantList{round + 10});
            QCOMPARE(sqlite("t").selectRaw("? AS x", {round}).toGet().values, QVariantList{round});
            // A column compared by code point is a shape of its own.
            QCOMPARE(mysql("t").where("n", ">", "a").orderByAsc("n").toGet().sql,
                     QStringLiteral("SELECT * FROM t WHERE `n` > ? ORDER BY `n` ASC"));
            QCOMPARE(mysql("t").byCodePoint("n").where("n", ">", "a").orderByAsc("n").toGet().sql,
                     QStringLiteral("SELECT * FROM t WHERE `n` COLLATE utf8mb4_nopad_bin > ? "
                                    "ORDER BY `n` COLLATE utf8mb4_nopad_bin ASC"));
            // So is a column kept off its indexes, on both engines, and in its conditions only.
            QCOMPARE(sqlite("t").withoutIndex("p.a").where("p.a", QVariant()).whereIn("id", {1, 2}).orderByAsc("p.a").toGet().sql,
                     QStringLiteral(R"(SELECT * FROM t WHERE +"p"."a" IS NULL AND "id" IN (?, ?) ORDER BY "p"."a" ASC)"));
            QCOMPARE(mysql("t").withoutIndex("a").where("a", 1).toGet().sql, QStringLiteral("SELECT * FROM t WHERE +`a` = ?"));
            QCOMPARE(mysql("t").where("a", 1).toGet().sql, QStringLiteral("SELECT * FROM t WHERE `a` = ?"));
            // Inside a group the same holds: a null test there is a shape of its own.
            const auto grouped = [](const QVariant &b) {
                return sqlite("t").group([&](QueryBuilder &q) { q.where("a", 1).orWhere("b", b); }).toGet();
            };
            QCOMPARE(grouped(QVariant()).sql, QStringLiteral(R"(SELECT * FROM t WHERE ("a" = ? OR "b" IS NULL))"));
            QCOMPARE(grouped(QVariant()).values, QVariantList{1});
            QCOMPARE(grouped(round).sql, QStringLiteral(R"(SELECT * FROM t WHERE ("a" = ? OR "b" = ?))"));
            QCOMPARE(grouped(round).values, (QVariantList{1, round}));
        }
    }

    void refusesUnsafeNames_data()
    {
        QTest::addColumn<std::function<void()>>("build");
        QTest::newRow("table with injection") << std::function<void()>([] { QueryBuilder::table("t; DROP TABLE x"); });
        QTest::newRow("column with quote") << std::function<void()>([] { sqlite("t").where("a\" = 1 --", 1); });
        QTest::newRow("column with space") << std::function<void()>([] { sqlite("t").where("a b", 1); });
        QTest::newRow("operator") << std::function<void()>([] { sqlite("t").where("a", "= 1 OR 1 =", 1); });
        QTest::newRow("order column") << std::function<void()>([] { sqlite("t").orderByDesc("id; --"); });
        QTest::newRow("group column") << std::function<void()>([] { sqlite("t").groupBy("(select 1)"); });
        QTest::newRow("record key") << std::function<void()>([] { sqlite("t").toInsert({{"a) VALUES (1); --", 1}}); });
        QTest::newRow("conflict key") << std::function<void()>([] { sqlite("t").toUpsert({{"a", 1}}, {"a\")"}); });
        QTest::newRow("join column") << std::function<void()>([] { sqlite("t").join("u", "u.id OR 1", "=", "t.id"); });
        QTest::newRow("join type") << std::function<void()>([] { sqlite("t").join("u", "u.id", "=", "t.id", "CROSS"); });
        QTest::newRow("derived join key with a literal")
            << std::function<void()>([] { sqlite("t").joinSub({"(SELECT 1 AS id) d", {}}, "d.id", "=", "t.id OR '1'"); });
        QTest::newRow("derived join key with an operator")
            << std::function<void()>([] { sqlite("t").joinSub({"(SELECT 1 AS id) d", {}}, "d.id", "=", "t.id = 1 OR 1"); });
        QTest::newRow("derived join without a derived table")
            << std::function<void()>([] { sqlite("t").joinSub({"u; DROP TABLE t", {}}, "u.id", "=", "t.id"); });
        QTest::newRow("raw select with a missing value")
            << std::function<void()>([] { sqlite("t").selectRaw("? AS x"); });
        QTest::newRow("empty pulckInsert") << std::function<void()>([] { sqlite("t").toPulckInsert({}); });
        QTest::newRow("ragged pulckInsert")
            << std::function<void()>([] { sqlite("t").toPulckInsert({{{"a", 1}}, {{"b", 2}}}); });
        QTest::newRow("empty pulckUpdate") << std::function<void()>([] { sqlite("t").toPulckUpdate({}); });
        QTest::newRow("pulckUpdate without key")
            << std::function<void()>([] { sqlite("t").toPulckUpdate({{{"price", 1}}}); });
    }
    void refusesUnsafeNames()
    {
        QFETCH(std::function<void()>, build);
        QVERIFY_THROWS_EXCEPTION(AppError, build());
    }

    void runsAgainstARealDatabase()
    {
        TestDataDir dir;
        auto db = QueryBuilder::open();
        db->execute(TestDataDir::tableSql("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT UNIQUE, kind TEXT, price REAL)"));

        QVERIFY(!QueryBuilder::table("items").exists());
        QCOMPARE(QueryBuilder::table("items").max("id").toLongLong(), 0);
        QVERIFY(QueryBuilder::table("items").where("id", 1).first().isEmpty());

        const SqlExecResult inserted = QueryBuilder::table("items").insert({{"name", "tea"}, {"kind", "drink"}, {"price", 2.5}});
        QCOMPARE(inserted.rowsAffected, 1);
        QCOMPARE(inserted.lastInsertId, 1);
        QueryBuilder::table("items").pulckInsert({{{"name", "coffee"}, {"kind", "drink"}, {"price", 3.0}},
                                                  {{"name", "bread"}, {"kind", "food"}, {"price", 1.0}},
                                                  {{"name", "cake"}, {"kind", "food"}, {"price", 4.0}}});
        QVERIFY(QueryBuilder::table("items").exists());
        QCOMPARE(QueryBuilder::table("items").count(), 4);
        // One row of several matches, the first in order; the statement runs again in full.
        const SqlRows firstFood = QueryBuilder::table("items").where("kind", "food").orderByDesc("price").first();
        QCOMPARE(firstFood.size(), 1);
        QCOMPARE(firstFood.first().text("name"), QStringLiteral("cake"));
        QCOMPARE(QueryBuilder::table("items").where("kind", "food").orderByDesc("price").get().size(), 2);
        QCOMPARE(QueryBuilder::table("items").select("kind", "COUNT(*) AS count").groupBy("kind").orderByAsc("kind").count(),
                 2); // grouped, the first group's count
        QCOMPARE(QueryBuilder::table("items").max("price").toDouble(), 4.0);

        const SqlRows tea = QueryBuilder::table("items").findById(1);
        QCOMPARE(tea.size(), 1);
        QCOMPARE(tea.first().text("name"), QStringLiteral("tea"));
        QCOMPARE(tea.first().toDouble("price"), 2.5);

        QVERIFY(QueryBuilder::table("items").whereIn("id", {}).get().isEmpty());
        QueryBuilder::table("items").insert({{"name", "50% off_day"}, {"kind", "promo"}, {"price", 0.5}});
        QueryBuilder::table("items").insert({{"name", "500 offXday"}, {"kind", "promo"}, {"price", 0.5}});
        QCOMPARE(QueryBuilder::table("items").like("name", "0% off_").count(), 1);
        QCOMPARE(QueryBuilder::table("items").like("name", "DAY").count(), 2); // Latin letters in any case
        QCOMPARE(QueryBuilder::table("items").where("kind", "promo").destroy().rowsAffected, 2);

        const SqlPage page = QueryBuilder::table("items").orderByAsc().paginate(3, 2);
        QCOMPARE(page.rows.size(), 1);
        QCOMPARE(page.total, 4);
        QCOMPARE(page.rows.first().text("name"), QStringLiteral("cake"));
        const SqlPage groups = QueryBuilder::table("items").select("kind", "COUNT(*) AS n").groupBy("kind").paginate(10, 1);
        QCOMPARE(groups.total, 2);

        QueryBuilder::table("items").pulckUpdate({{{"id", 1}, {"price", 5.0}}, {{"id", 2}, {"price", 7.0}}});
        QCOMPARE(QueryBuilder::table("items").findById(2).first().toDouble("price"), 7.0);

        QueryBuilder::table("items").upsert({{"name", "tea"}, {"kind", "hot"}, {"price", 9.0}}, {"name"});
        QCOMPARE(QueryBuilder::table("items").where("name", "tea").first().first().text("kind"), QStringLiteral("hot"));
        QCOMPARE(QueryBuilder::table("items").count(), 4);

        QCOMPARE(QueryBuilder::table("items").where("kind", "food").destroy().rowsAffected, 2);
        // A constraint failure reaches the caller with the engine's own text.
        try {
            QueryBuilder::table("items").insert({{"name", "coffee"}});
            QFAIL("a duplicate name must be refused");
        } catch (const std::exception &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(isMysql() ? "Duplicate entry" : "UNIQUE constraint failed"),
                     error.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestQueryBuilder)
#include "tst_QueryBuilder.moc"
