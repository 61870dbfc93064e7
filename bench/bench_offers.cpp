// Offers on the hot paths of the till: the price offers of a page of 60 products over
// 10,000 offers (target under 10 ms), against raw SQLite running the same statement, and
// the offer engine over a 50-line cart with 20 live promotions of mixed kinds (target under
// 1 ms).
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/offers/CartPromotions.h"
#include "app/offers/OfferSql.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// With 60 products to a page these make 3,000 / 60 = 50 pages, and both page benchmarks wrap their
// page number at that quotient. A product count that isn't a multiple of the page size would leave
// its last products unvisited.
constexpr int kProducts = 3'000;
constexpr int kOffers = 10'000;
constexpr int kPage = 60;
// Validity is judged at this fixed instant instead of the clock, so the seeded dates fall on the
// same sides of it on any day the bench runs.
const QString kNow = QStringLiteral("2026-12-15 12:00:00");

// Picked by i % 10, so the two discount kinds listed twice get a double share. Offer 7, for
// example, is a bundle_price.
const char *const kTypes[] = {"percentage_discount", "fixed_discount", "fixed_price", "tiered_discount",
                              "percentage_discount", "fixed_discount", "buy_x_get_y", "bundle_price",
                              "mix_and_match", "spend_x_get_discount"};

struct OfferData
{
    TestDataDir dir;
    OfferData()
    {
        QueryBuilder::open();
        MigrationRunner::migrate();
        // One transaction covers the whole seeding, so SQLite commits once rather than after every
        // insert.
        QueryBuilder::transaction([](QueuedConnection &db) {
            // The links below compute product ids rather than read them back, so they count on a
            // fresh table handing out 1 to 3,000 in this order.
            for (int i = 1; i <= kProducts; ++i)
                db.execute("INSERT INTO products (name, sale_price) VALUES (?, ?)",
                           {QStringLiteral("Product %1").arg(i), 5.0 + i % 40});
            // The offer_branches rows use ids 1 and 2 while one branch is added here, so branch 1
            // has to exist once the migrations have run.
            db.execute("INSERT INTO branches (name) VALUES ('Second')");
            for (int i = 1; i <= kOffers; ++i) {
                // Most are valid now; some ended, some not started yet, a few switched off.
                const QVariant ends = i % 7 == 0 ? QVariant("2026-01-01 00:00:00") : QVariant();
                // An offer can be out for more than one reason: number 77 ended in January 2026
                // and starts in 2027. Leaving out the multiples of 7, 11 and 13 keeps 7,192 of the
                // 10,000 live at kNow.
                const QVariant starts = i % 11 == 0 ? QVariant("2027-01-01 00:00:00") : QVariant("2026-12-01 00:00:00");
                const qint64 id = db.execute("INSERT INTO offers (name, offer_type, value, starts_at, ends_at, is_active)"
                                             " VALUES (?, ?, ?, ?, ?, ?)",
                                             {QStringLiteral("Offer %1").arg(i), kTypes[i % 10], 5 + i % 20, starts,
                                              ends, i % 13 == 0 ? 0 : 1})
                                      .lastInsertId;
                // One to three products per offer, 20,000 links in all, or nearly 7 per product.
                // Offer 5 has 5 % 3 = 2, so three links: products 36, 167 and 298.
                for (int k = 0; k < 1 + i % 3; ++k)
                    db.execute("INSERT OR IGNORE INTO product_offers (offer_id, product_id) VALUES (?, ?)",
                               {id, 1 + (i * 7 + k * 131) % kProducts});
                // 2,000 offers are tied to a branch: odd ones to branch 2, even ones to branch 1,
                // which is the one the page statement asks for.
                if (i % 5 == 0)
                    db.execute("INSERT INTO offer_branches (offer_id, branch_id) VALUES (?, ?)", {id, 1 + i % 2});
            }
        });
    }
};

// A page of products with their price-offer columns, as the till's grid asks for it: the
// page is cut first, so the offers are looked up for its 60 products only.
SqlStatement pageStatement(int page)
{
    // The fragment has to bring its own alias `ofr`, because the join below names ofr.product_id
    // and adds no alias itself.
    const SqlStatement ofr = offers::activeProductOffersSql(kNow, offers::OfferBranch::of(1));
    SqlStatement statement;
    // The LEFT JOIN keeps products that have no offer. The outer ORDER BY is needed as well, since
    // SQL doesn't promise that a join keeps the order of its subquery.
    statement.sql = QStringLiteral("SELECT p.id, p.name, p.sale_price, ") + offers::OFFER_COLUMNS.join(", ") +
                    " FROM (SELECT * FROM products ORDER BY id LIMIT ? OFFSET ?) p LEFT JOIN " + ofr.sql +
                    " ON ofr.product_id = p.id ORDER BY p.id";
    // Values bind by position, and LIMIT and OFFSET stand before the offer fragment in the text,
    // so they go first. Page 2 binds 60 and 120.
    statement.values << kPage << page * kPage;
    statement.values << ofr.values;
    return statement;
}

OfferData &data()
{
    // Built on the first call and then shared, so both page benchmarks read the same rows and
    // either can run alone.
    static OfferData instance;
    return instance;
}

void BM_ActiveOffersPage(benchmark::State &state)
{
    // Called for its effect: the seeding happens here, before the timed loop starts.
    data();
    int page = 0;
    for (auto _ : state) {
        const SqlStatement statement = pageStatement(page++ % (kProducts / kPage));
        const SqlRows rows = QueryBuilder::open()->select(statement.sql, statement.values);
        benchmark::DoNotOptimize(rows.size());
    }
}

void BM_RawActiveOffersPage(benchmark::State &state)
{
    const QString path = data().dir.databasePath();
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The text is prepared once, from page 0. That holds only while pageStatement varies nothing
    // but bound values from page to page.
    const SqlStatement shape = pageStatement(0);
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = shape.sql.toUtf8();
    sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    int page = 0;
    for (auto _ : state) {
        // Built again just for its values, which also charges this side for composing the
        // statement, as the other benchmark is.
        const SqlStatement bound = pageStatement(page++ % (kProducts / kPage));
        // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so these bytes must live
        // until the stepping is over. Growing the list moves the QByteArray handles, not the text
        // they point to.
        QList<QByteArray> texts;
        for (int i = 0; i < bound.values.size(); ++i) {
            const QVariant &value = bound.values.at(i);
            if (value.typeId() == QMetaType::QString) {
                texts << value.toString().toUtf8();
                sqlite3_bind_text(statement, i + 1, texts.last().constData(), int(texts.last().size()), SQLITE_STATIC);
            } else {
                // Whatever isn't a string is bound as an integer: a fraction would lose its
                // decimals and a null would become 0.
                sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            }
        }
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_value(statement, c));
            ++rows;
        }
        // Without the reset, the binds of the next round would be refused with SQLITE_MISUSE.
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// 50 lines over 30 products, 20 offers of the six cart kinds and a coupon.
struct CartData
{
    QList<offers::CartLineInput> lines;
    QList<offers::CartOffer> offers;
    CartData()
    {
        for (int i = 0; i < 50; ++i) {
            offers::CartLineInput line;
            line.productId = 1 + i % 30;
            line.quantity = 1 + i % 4;
            line.unitPrice = 3.5 + i % 9;
            line.productUnitId = i % 17 == 0 ? 5 : 0;
            line.productName = QStringLiteral("Line %1").arg(i);
            lines << line;
        }
        const char *const kinds[] = {"buy_x_get_y", "buy_product_get_product", "bundle_price", "mix_and_match",
                                     "spend_x_get_discount", "coupon"};
        for (int i = 0; i < 20; ++i) {
            // Each row fills the fields of all six kinds. As 6 is a multiple of 3 and 2, a kind
            // fixes its own terms: the coupons (5, 11 and 17) are all percentages with a minimum
            // of 40, which the cart, worth at least 175, exceeds.
            QVariantMap row{{"id", i + 1},
                            {"name", QStringLiteral("Offer %1").arg(i)},
                            {"offer_type", kinds[i % 6]},
                            {"buy_quantity", 1 + i % 3},
                            {"get_quantity", 1},
                            {"get_product_id", 1 + (i * 7) % 30},
                            {"bundle_price", 6 + i % 5},
                            {"min_amount", 20 * (i % 3)},
                            {"discount_kind", i % 2 ? "percentage" : "fixed"},
                            {"value", 5},
                            {"max_discount", 10},
                            {"coupon_code", QStringLiteral("CODE%1").arg(i)}};
            offers::CartOffer offer = offers::CartOffer::fromRow(row);
            for (int k = 0; k < 3; ++k) {
                // Offer 5 gets products 16, 21 and 26. The modulus keeps them within 1 to 30, so
                // they are all in the cart.
                const qint64 product = 1 + (i * 3 + k * 5) % 30;
                offer.productIds << product;
                offer.products.append({product, QStringLiteral("P%1").arg(product)});
            }
            offer.rewardProduct = offers::OfferProduct{offer.getProductId, QStringLiteral("Reward")};
            offers << offer;
        }
    }
};

void BM_ApplyCartPromotions(benchmark::State &state)
{
    const CartData cart;
    const QSet<qint64> excluded{2, 9};
    for (auto _ : state) {
        // The typed code differs from the stored CODE5 in case and outer spaces, so the coupon
        // applies only if the engine disregards both.
        const offers::CartPromotionResult result =
            offers::applyCartPromotions(cart.lines, cart.offers, QStringLiteral(" code5 "), excluded);
        benchmark::DoNotOptimize(result.appliedPromotions.size());
    }
}

BENCHMARK(BM_ActiveOffersPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawActiveOffersPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// main prints this figure unconverted with the label "us", so the unit here and that label have to
// change together.
BENCHMARK(BM_ApplyCartPromotions)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    const double raw = times.of("BM_RawActiveOffersPage");
    // Guards the division: with the raw benchmark filtered out there is no ratio to print.
    if (raw > 0)
        std::printf("\nactive offers of a page of %d over %d offers: %.3f ms, %.2fx raw SQLite (target < 10 ms)\n",
                    kPage, kOffers, times.of("BM_ActiveOffersPage"), times.of("BM_ActiveOffersPage") / raw);
    if (const double engine = times.of("BM_ApplyCartPromotions"); engine > 0)
        std::printf("applyCartPromotions, 50 lines and 20 promotions: %.1f us (target < 1000 us)\n", engine);
    // A missed target shows in the printed text only; the exit code stays 0.
    return 0;
}
