/*
 * Runs the offer SQL against a fixture database and checks which offers a product or cart sees at
 * a given time and branch. One helper joins the price offer and the has_any_offer flag to every
 * product, so most tests save a few products and offers and then read one row. The two results
 * differ on purpose: has_offer concerns price offers, while has_any_offer also counts cart offers
 * and reward products. loadActiveCartOffers is checked beside them, because the same period and
 * branch rules must hold there.
 */
#include "OfferFixture.h"

#include "app/data/DbConfig.h"
#include "app/core/AppError.h"
#include "app/offers/ActiveCartOffers.h"
#include "app/offers/OfferSql.h"

#include <QtTest>

using namespace offers;

namespace {

// A fixed moment in the same text form as the stored dates, so results do not depend on the day
// the tests run.
const QString Now = QStringLiteral("2026-12-15 12:00:00");

// Every product with its price-offer columns and has_any_offer, as the look-ups join them
// (a variant takes its parent's offer).
QHash<qint64, QVariantMap> productOffers(const QString &now, const OfferBranch &branch)
{
    // Both statements get the same time and branch, so the price columns and the flag describe one
    // situation.
    const SqlStatement ofr = activeProductOffersSql(now, branch);
    const SqlStatement any = hasAnyOfferSql(now, branch);
    // The LEFT JOIN keeps products without an offer. COALESCE looks up the parent's id for a
    // variant and the product's own id otherwise.
    const QString sql = QStringLiteral("SELECT p.id AS id, p.sale_price AS sale_price, ") + OFFER_COLUMNS.join(", ") +
                        ", " + any.sql + " FROM products p LEFT JOIN " + ofr.sql +
                        " ON ofr.product_id = COALESCE(p.parent_id, p.id) ORDER BY p.id";
    QHash<qint64, QVariantMap> rows;
    // The values must follow the order of the placeholders in the text: the flag stands in the
    // SELECT list, before the join, so its values come first. Swapping them would bind wrong
    // values without changing the SQL.
    for (const SqlRow &row : QueryBuilder::open()->select(sql, any.values + ofr.values))
        rows.insert(row.toInt("id"), row.toMap());
    return rows;
}

} // namespace

class TestOfferSql : public QObject
{
    Q_OBJECT
private slots:
    void newerOfferWins();
    void validity_data();
    void validity();
    void branchRule_data();
    void branchRule();
    void rewardOnlyProduct();
    void variantTakesParentOffer();
    void productExpressionIsChecked();
    void tiersAttachInOrder();
    void activeCartOffers();
};

void TestOfferSql::newerOfferWins()
{
    // Four offers on one product: two price offers, then a cart offer and an inactive one, both
    // saved later. The winner must be "Twenty", the newest among active price offers, not simply
    // the last row.
    OfferFixture db;
    const qint64 product = db.addProduct("Tea");
    db.addOffer({{"name", "Ten"}, {"value", 10}}, {product});
    const qint64 newer = db.addOffer({{"name", "Twenty"}, {"value", 20}}, {product});
    db.addOffer({{"name", "Bundle"}, {"offer_type", "bundle_price"}, {"bundle_price", 5}}, {product});
    db.addOffer({{"name", "Off"}, {"value", 50}, {"is_active", 0}}, {product});

    const QVariantMap row = productOffers(Now, OfferBranch::of(1)).value(product);
    QCOMPARE(row.value("has_offer").toInt(), 1);
    QCOMPARE(row.value("offer_id").toLongLong(), newer);
    QCOMPARE(row.value("offer_name").toString(), QString("Twenty"));
    QCOMPARE(row.value("offer_value").toDouble(), 20.0);
}

void TestOfferSql::validity_data()
{
    QTest::addColumn<QVariant>("startsAt");
    QTest::addColumn<QVariant>("endsAt");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("valid");

    const QVariant none;
    QTest::newRow("open period") << none << none << Now << true;
    // The end is inclusive to the second: 23:59:59 is still valid and 00:00:00 of the next day is
    // not.
    QTest::newRow("through the last second of the day")
        << none << QVariant("2026-12-15 23:59:59") << "2026-12-15 23:59:59" << true;
    QTest::newRow("not after the last second")
        << none << QVariant("2026-12-15 23:59:59") << "2026-12-16 00:00:00" << false;
    // An end stored as midnight closes the offer at the start of that day. To run through the day
    // the end has to be stored as 23:59:59.
    QTest::newRow("end at midnight stops at that midnight")
        << none << QVariant("2026-12-15 00:00:00") << "2026-12-15 00:00:01" << false;
    QTest::newRow("start included") << QVariant("2026-12-15 12:00:00") << none << Now << true;
    QTest::newRow("not yet started") << QVariant("2026-12-15 12:00:01") << none << Now << false;
    // Empty text must behave like null, meaning no limit on that side.
    QTest::newRow("empty texts are open") << QVariant("") << QVariant("") << Now << true;
}

void TestOfferSql::validity()
{
    QFETCH(QVariant, startsAt);
    QFETCH(QVariant, endsAt);
    QFETCH(QString, now);
    QFETCH(bool, valid);
    // A null variant also gives empty text but is not valid, so rows with null dates still run on
    // a server; only the row with real empty strings is skipped.
    if (isMysql() && startsAt.toString().isEmpty() && startsAt.isValid())
        QSKIP("A server keeps no empty text in a date column.");

    OfferFixture db;
    const qint64 product = db.addProduct("Tea");
    const qint64 reward = db.addProduct("Cup");
    db.addOffer({{"starts_at", startsAt}, {"ends_at", endsAt}}, {product});
    // A second offer with the same period, this time a cart offer with a reward. It lets one row
    // check the period in three places: the price join, the flag and the cart list.
    db.addOffer({{"offer_type", "buy_product_get_product"}, {"buy_quantity", 1}, {"get_quantity", 1},
                 {"get_product_id", reward}, {"starts_at", startsAt}, {"ends_at", endsAt}},
                {product});

    const QHash<qint64, QVariantMap> rows = productOffers(now, OfferBranch::of(1));
    QCOMPARE(rows.value(product).value("has_offer").toInt(), valid ? 1 : 0);
    QCOMPARE(rows.value(product).value("has_any_offer").toInt(), valid ? 1 : 0);
    // The reward is not assigned to any offer, so its flag can come only from get_product_id.
    QCOMPARE(rows.value(reward).value("has_any_offer").toInt(), valid ? 1 : 0);
    // The price offer is valid as well but is not a cart offer, so the count is 1 and not 2.
    QCOMPARE(loadActiveCartOffers(now, OfferBranch::of(1)).size(), valid ? 1 : 0);
}

void TestOfferSql::branchRule_data()
{
    QTest::addColumn<QVariant>("branch");
    QTest::addColumn<bool>("seen");

    QTest::newRow("another branch") << QVariant(1) << false;
    QTest::newRow("its branch") << QVariant(2) << true;
    // A number is cut to its whole part, so 2.7 means branch 2.
    QTest::newRow("whole part of a number") << QVariant(2.7) << true;
    QTest::newRow("all branches") << QVariant("all") << true;
    // The text "2" is not taken as a number. It falls back to the active branch, 1, and so does
    // not see an offer limited to branch 2.
    QTest::newRow("anything else is the active branch (1)") << QVariant("2") << false;
    QTest::newRow("none is the active branch (1)") << QVariant() << false;
}

void TestOfferSql::branchRule()
{
    QFETCH(QVariant, branch);
    QFETCH(bool, seen);

    OfferFixture db;
    const qint64 product = db.addProduct("Tea");
    const qint64 second = db.addBranch("Second");
    // The rows above name branch 2 literally, so the test must stop here if the new branch gets
    // another id.
    QCOMPARE(second, 2);
    const qint64 limited = db.addOffer({}, {product});
    db.limitToBranch(limited, second);
    // Limited to the same branch as the price offer, so that the cart list is held to the branch
    // rule too.
    const qint64 cart = db.addOffer({{"offer_type", "spend_x_get_discount"}, {"min_amount", 10}}, {product});
    db.limitToBranch(cart, second);

    const OfferBranch rule = OfferBranch::fromValue(branch);
    const QVariantMap row = productOffers(Now, rule).value(product);
    QCOMPARE(row.value("has_offer").toInt(), seen ? 1 : 0);
    QCOMPARE(row.value("has_any_offer").toInt(), seen ? 1 : 0);
    QCOMPARE(loadActiveCartOffers(Now, rule).size(), seen ? 1 : 0);
}

void TestOfferSql::rewardOnlyProduct()
{
    OfferFixture db;
    const qint64 bought = db.addProduct("Burger");
    const qint64 reward = db.addProduct("Fries");
    db.addOffer({{"offer_type", "buy_product_get_product"}, {"buy_quantity", 1}, {"get_quantity", 1},
                 {"get_product_id", reward}},
                {bought});

    const QHash<qint64, QVariantMap> rows = productOffers(Now, OfferBranch::of(1));
    QCOMPARE(rows.value(reward).value("has_any_offer").toInt(), 1);
    // A reward, like the product bought, is flagged as having an offer but gets no price columns,
    // because the discount is settled in the cart.
    QCOMPARE(rows.value(reward).value("has_offer").toInt(), 0);
    QCOMPARE(rows.value(bought).value("has_any_offer").toInt(), 1);
    QCOMPARE(rows.value(bought).value("has_offer").toInt(), 0);
}

void TestOfferSql::variantTakesParentOffer()
{
    OfferFixture db;
    const qint64 parent = db.addProduct("Shirt");
    const qint64 variant = db.addProduct("Shirt - Red", 12, parent);
    // Assigned to the parent alone; the variant must get it through its parent id, both in the
    // price columns and in the flag.
    const qint64 offer = db.addOffer({}, {parent});

    const QHash<qint64, QVariantMap> rows = productOffers(Now, OfferBranch::of(1));
    QCOMPARE(rows.value(variant).value("offer_id").toLongLong(), offer);
    QCOMPARE(rows.value(variant).value("has_any_offer").toInt(), 1);
}

void TestOfferSql::productExpressionIsChecked()
{
    OfferFixture db;
    // The product expression becomes part of the SQL text and cannot be bound as a value, so
    // anything but a column reference like p.id has to throw. A quoted literal is refused as well.
    QVERIFY_THROWS_EXCEPTION(AppError, hasAnyOfferSql(Now, OfferBranch::all(), "p.id; DROP TABLE offers"));
    QVERIFY_THROWS_EXCEPTION(AppError, hasAnyOfferSql(Now, OfferBranch::all(), "'1'"));
    QVERIFY(hasAnyOfferSql(Now, OfferBranch::all(), "p.id").sql.contains("p.id"));
}

void TestOfferSql::tiersAttachInOrder()
{
    OfferFixture db;
    const qint64 tiered = db.addOffer({{"offer_type", "tiered_discount"}, {"value", 0}});
    // Saved as 5, 2, 5 on purpose: the result must be sorted by minimum and not simply returned in
    // the order of saving.
    db.addTier(tiered, 5, 12);
    db.addTier(tiered, 2, 5);
    db.addTier(tiered, 5, 10, "fixed");
    const qint64 plain = db.addOffer({});

    // The third row looks like a product without an offer, as a LEFT JOIN returns it, with null id
    // and type. It must pass through untouched, as must the plain percentage offer.
    QList<QVariantMap> rows{{{"offer_id", tiered}, {"offer_type", "tiered_discount"}},
                            {{"offer_id", plain}, {"offer_type", "percentage_discount"}},
                            {{"offer_id", QVariant()}, {"offer_type", QVariant()}}};
    // Works on the rows in place and adds offer_tiers to tiered offers only, so a missing key
    // means "not tiered".
    attachOfferTiers(rows);

    const QVariantList tiers = rows.at(0).value("offer_tiers").toList();
    QCOMPARE(tiers.size(), 3);
    QCOMPARE(tiers.at(0).toMap().value("min_quantity").toDouble(), 2.0);
    // Equal minimums keep the order they were saved in, so "the later tier wins" is stable.
    QCOMPARE(tiers.at(1).toMap().value("discount_value").toDouble(), 12.0);
    QCOMPARE(tiers.at(2).toMap().value("discount_type").toString(), QString("fixed"));
    QVERIFY(!rows.at(1).contains("offer_tiers"));
    QVERIFY(!rows.at(2).contains("offer_tiers"));

    // The form for a single row must give the same three tiers as the form for a list.
    QVariantMap single{{"offer_id", tiered}, {"offer_type", "tiered_discount"}};
    attachOfferTiers(single);
    QCOMPARE(single.value("offer_tiers").toList().size(), 3);
}

void TestOfferSql::activeCartOffers()
{
    OfferFixture db;
    const qint64 a = db.addProduct("A");
    const qint64 b = db.addProduct("B");
    const qint64 reward = db.addProduct("Gift");
    db.addOffer({{"name", "Price"}}, {a});
    // Assigned as b, then a, against the order of their ids, to show below that the order of
    // assignment is kept.
    const qint64 bundle = db.addOffer({{"name", "Pair"}, {"offer_type", "bundle_price"}, {"bundle_price", 15}}, {b, a});
    const qint64 bpgp = db.addOffer({{"name", "Gift"}, {"offer_type", "buy_product_get_product"},
                                     {"buy_quantity", 1}, {"get_quantity", 1}, {"get_product_id", reward}},
                                    {a});
    // Ended long before the fixed moment, so it must be left out, as is the price offer saved
    // first.
    db.addOffer({{"name", "Old"}, {"offer_type", "coupon"}, {"coupon_code", "X"}, {"ends_at", "2026-01-01 00:00:00"}});

    const QList<CartOffer> offers = loadActiveCartOffers(Now, OfferBranch::of(1));
    QCOMPARE(offers.size(), 2);
    // The offers come back in the order they were saved, the bundle before the reward offer.
    QCOMPARE(offers.at(0).id, bundle);
    QCOMPARE(offers.at(0).productIds, (QList<qint64>{b, a}));
    QCOMPARE(offers.at(0).products.at(0).name, QString("B"));
    QCOMPARE(offers.at(0).bundlePrice.toDouble(), 15.0);
    // The reward is optional and is filled in just for the offer that names a reward product, so
    // callers must test it before reading it.
    QVERIFY(!offers.at(0).rewardProduct);
    QCOMPARE(offers.at(1).id, bpgp);
    QVERIFY(offers.at(1).rewardProduct);
    QCOMPARE(offers.at(1).rewardProduct->name, QString("Gift"));
    QCOMPARE(offers.at(1).row.value("name").toString(), QString("Gift"));
}

QTEST_GUILESS_MAIN(TestOfferSql)
#include "tst_OfferSql.moc"
