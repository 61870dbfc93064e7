#include "SaleFixture.h"

#include "app/pos/TillGridFilter.h"
#include "app/data/DbConfig.h"
#include "app/pos/TillProductReader.h"
#include "app/pos/TillProductStore.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

qint64 addTopLevel(const QString &name, double stock, const QString &type = QStringLiteral("single"))
{
    const qint64 id = SaleFixture::addProduct(name, 10, 4, 1, type);
    if (stock != 0 && type == QLatin1String("single"))
        SaleFixture::stockIn(id, stock, 4);
    return id;
}

void stockOut(qint64 product, double quantity, const QVariant &saleId = {})
{
    QueryBuilder::table("stock_movements")
        .insert({{"branch_id", 1},
                 {"product_id", product},
                 {"type", "out"},
                 {"quantity", quantity},
                 {"unit_cost", 4},
                 {"source_type", saleId.isNull() ? QVariant() : QVariant("sale")},
                 {"source_id", saleId},
                 {"occurred_at", "2026-01-02 08:00:00"}});
}

QList<qint64> idsOf(const QList<TillProduct> &products)
{
    QList<qint64> ids;
    for (const TillProduct &product : products)
        ids.append(product.id);
    return ids;
}

QStringList shownNames(const TillProductStore &store)
{
    QStringList names;
    for (int index : store.filtered())
        names.append(store.products().at(index).name);
    return names;
}

// What a tile shows and the search reads, to compare two reads of one product.
QString figures(const TillProduct &p)
{
    return QStringLiteral("%1|%2|%3|%4|%5-%6|%7|%8|%9|%10")
        .arg(p.id)
        .arg(p.name)
        .arg(p.stockQuantity)
        .arg(p.variantCount)
        .arg(p.variantMinPrice)
        .arg(p.variantMaxPrice)
        .arg(p.componentCount)
        .arg(p.unitsCount)
        .arg(p.modifiersCount)
        .arg(p.searchText);
}

} // namespace

// The till's product rows on a real file: the sliced whole-list read against one read, the
// large catalogue's first tiles and the list from the worker, and the rows a sale changes.
class TillProductsTest : public QObject
{
    Q_OBJECT

    // A small shop with every kind of row: equal names, names beyond the basic plane and
    // above U+E000, a variation with an inactive variant, a combo, units and modifiers, and
    // rows the grid never lists.
    struct Shop
    {
        qint64 tea, shirt, red, blue, box, cup, saucer;
    };

    static Shop fillShop()
    {
        Shop shop{};
        for (int i = 0; i < 3; ++i)
            addTopLevel(QStringLiteral("Same name"), 5);
        addTopLevel(QString::fromUtf8("\xF0\x9F\x98\x80 smile"), 2); // U+1F600
        addTopLevel(QString::fromUtf8("\xEF\xBC\xA1 wide"), 2);      // U+FF21
        addTopLevel(QStringLiteral("apple"), 1);
        shop.tea = addTopLevel(QStringLiteral("Tea"), 8);
        QueryBuilder::table("product_units").insert({{"product_id", shop.tea}, {"factor", 12}});
        const qint64 sugar = QueryBuilder::table("modifiers").insert({{"name", "Sugar"}, {"price", 0}, {"is_active", 1}}).lastInsertId;
        QueryBuilder::table("product_modifiers").insert({{"product_id", shop.tea}, {"modifier_id", sugar}});
        shop.shirt = addTopLevel(QStringLiteral("Shirt"), 0, QStringLiteral("variation"));
        shop.red = QueryBuilder::table("products")
                       .insert({{"name", "Shirt red"}, {"sku", "SH-RED"}, {"sale_price", 30}, {"parent_id", shop.shirt},
                                {"allow_stock", 1}, {"is_active", 1}})
                       .lastInsertId;
        shop.blue = QueryBuilder::table("products")
                        .insert({{"name", "Shirt blue"}, {"sku", "SH-BLUE"}, {"sale_price", 50}, {"parent_id", shop.shirt},
                                 {"allow_stock", 1}, {"is_active", 0}})
                        .lastInsertId;
        SaleFixture::stockIn(shop.red, 3, 10);
        SaleFixture::stockIn(shop.blue, 4, 10);
        shop.cup = addTopLevel(QStringLiteral("Cup"), 9);
        shop.saucer = addTopLevel(QStringLiteral("Saucer"), 5);
        shop.box = addTopLevel(QStringLiteral("Cup and saucer"), 0, QStringLiteral("combo"));
        QueryBuilder::table("product_combo_items")
            .pulckInsert({{{"combo_product_id", shop.box}, {"component_product_id", shop.cup}, {"quantity", 2}},
                          {{"combo_product_id", shop.box}, {"component_product_id", shop.saucer}, {"quantity", 1}}});
        const qint64 gone = addTopLevel(QStringLiteral("Retired"), 1);
        QueryBuilder::table("products").where("id", gone).update({{"is_active", 0}});
        return shop;
    }

private slots:
    // Each page starts on the name index where the last one ended, and a sale's rows are
    // looked up by id: neither sorts or scans the products table, nor reads every offer per
    // row, with or without branches.
    void pagesSeekByName_data()
    {
        QTest::addColumn<bool>("branches");
        QTest::newRow("one shop") << false;
        QTest::newRow("branches") << true;
    }

    void pagesSeekByName()
    {
        if (isMysql())
            QSKIP("Query plans are SQLite's own.");
        QFETCH(bool, branches);
        SaleFixture f;
        f.session->settings().set("allow_branches", branches);
        fillShop();
        const TillProductReader reader;
        const QList<TillProduct> all = reader.readAll();
        QList<qint64> manyIds;
        for (qint64 id = 1; id <= 120; ++id)
            manyIds.append(id);
        const QList<QPair<SqlStatement, QString>> cases{
            {reader.pageStatement(nullptr, 120), "SEARCH p USING INDEX idx_products_parent_name (parent_id=?)"},
            {reader.pageStatement(&all[3], 120), "SEARCH p USING INDEX idx_products_parent_name (parent_id=? AND name>?)"},
            {reader.sliceStatement(&all[3], 1000), "SEARCH p USING INDEX idx_products_parent_name (parent_id=? AND name>?)"},
            {reader.rowsStatement({1, 2, 3}), "SEARCH p USING INTEGER PRIMARY KEY (rowid=?)"},
            // A sale's or the first tiles' many ids: still looked up, not a walk over every
            // top-level product along the parent index.
            {reader.rowsStatement(manyIds), "SEARCH p USING INTEGER PRIMARY KEY (rowid=?)"},
            {reader.imagesStatement(manyIds), "SEARCH p USING INTEGER PRIMARY KEY (rowid=?)"}};
        for (const auto &[statement, wanted] : cases) {
            QStringList steps;
            for (const SqlRow &step : QueryBuilder::open()->select("EXPLAIN QUERY PLAN " + statement.sql, statement.values))
                steps.append(step.text("detail"));
            const QString plan = steps.join('\n');
            // p is the outer loop; every other products step looks a row up by id.
            QVERIFY2(!steps.isEmpty() && steps.first() == wanted, qPrintable(plan));
            QVERIFY2(!plan.contains("TEMP B-TREE FOR ORDER BY") && !plan.contains(QRegularExpression("SCAN (p|pbr_p|hr)\\b")),
                     qPrintable(plan));
        }
    }

    void cleanup() { TillProductStore::setInlineLoadLimit(TillProductStore::INLINE_LOAD_LIMIT); }

    // The whole list looks its stock and offers up once for every product; each tile must be
    // the one a read by id gives: price offers (the newest valid one, tiered with its tiers),
    // an offer naming a product as its reward, expired and inactive offers, variants, combos.
    void wholeReadEqualsReadById()
    {
        SaleFixture f;
        const Shop shop = fillShop();
        const auto offer = [](const QString &name, const QString &type, double value, const QVariant &endsAt = {},
                              int active = 1, const QVariant &reward = {}) {
            return QueryBuilder::table("offers")
                .insert({{"name", name}, {"offer_type", type}, {"value", value}, {"is_active", active}, {"ends_at", endsAt},
                         {"get_product_id", reward}})
                .lastInsertId;
        };
        const auto assign = [](qint64 offerId, qint64 product) {
            QueryBuilder::table("product_offers").insert({{"offer_id", offerId}, {"product_id", product}});
        };
        assign(offer("Older", "fixed_discount", 1), shop.tea);
        assign(offer("Tea week", "percentage_discount", 10), shop.tea);
        const qint64 tiered = offer("Cups", "tiered_discount", 0);
        assign(tiered, shop.cup);
        QueryBuilder::table("offer_tiers")
            .pulckInsert({{{"offer_id", tiered}, {"min_quantity", 2}, {"discount_type", "percentage"}, {"discount_value", 5}},
                          {{"offer_id", tiered}, {"min_quantity", 6}, {"discount_type", "percentage"}, {"discount_value", 12}}});
        assign(offer("Shirts", "fixed_price", 25), shop.shirt);
        assign(offer("Over", "percentage_discount", 50, "2001-01-01 00:00:00"), shop.box);
        assign(offer("Off", "percentage_discount", 50, {}, 0), shop.saucer);
        offer("Saucer free", "buy_product_get_product", 0, {}, 1, shop.saucer);

        const auto described = [](const QList<TillProduct> &products) {
            QStringList lines;
            for (const TillProduct &p : products)
                lines << QStringList{QString::number(p.id), p.name, p.sku, p.barcode, p.productType, p.categoryId.toString(),
                                     p.brandId.toString(), p.warrantyId.toString(), QString::number(p.salePrice),
                                     p.wholesalePrice.toString(), QString::number(p.allowStock), QString::number(p.stockQuantity),
                                     QString::number(p.minStockLevel), p.unitShortName, p.unitName,
                                     QString::number(p.variantCount), QString::number(p.variantMinPrice),
                                     QString::number(p.variantMaxPrice), QString::number(p.variantWholesaleCount),
                                     QString::number(p.variantMinWholesalePrice), QString::number(p.variantMaxWholesalePrice),
                                     QString::number(p.componentCount), QString::number(p.unitsCount),
                                     QString::number(p.modifiersCount), QString::number(p.hasAnyOffer),
                                     p.offer ? QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(p.offer->toMap())).toJson(QJsonDocument::Compact)) : "-",
                                     QString::number(p.offerPrice.value_or(-1)), QString::number(p.offerMinPrice.value_or(-1)),
                                     QString::number(p.offerMaxPrice.value_or(-1)), p.searchText}
                             .join('|');
            return lines;
        };
        const TillProductReader reader;
        const QList<TillProduct> whole = reader.readAll({}, 3);
        QList<qint64> ids;
        for (const TillProduct &product : whole)
            ids << product.id;
        QCOMPARE(described(whole), described(reader.readIds(ids)));
        // The figures themselves, so both reads cannot go wrong alike.
        const auto find = [&whole](qint64 id) { return *std::find_if(whole.begin(), whole.end(), [id](const TillProduct &p) { return p.id == id; }); };
        QCOMPARE(find(shop.tea).offer->offerName, QString("Tea week"));
        QCOMPARE(find(shop.cup).offer->offerTiers.size(), 2);
        QVERIFY(find(shop.shirt).offer);
        QVERIFY(!find(shop.box).offer);
        QVERIFY(!find(shop.saucer).offer);
        QVERIFY(find(shop.saucer).hasAnyOffer);
        QVERIFY(!find(shop.box).hasAnyOffer);
        QCOMPARE(find(shop.shirt).stockQuantity, 7.0);
    }

    void slicedReadEqualsOneRead()
    {
        SaleFixture f;
        const Shop shop = fillShop();
        const QList<TillProduct> whole = TillProductReader().readAll();
        QList<qint64> expected;
        for (const SqlRow &row : QueryBuilder::table("products")
                                     .select("id")
                                     .where("is_active", 1)
                                     .where("parent_id", "IS", QVariant())
                                     .byCodePoint("name")
                                     .orderByAsc("name")
                                     .orderByAsc("id")
                                     .get())
            expected.append(row.toInt(0));
        QCOMPARE(idsOf(whole), expected); // the database's own order, code point by code point

        for (const int slice : {1, 2, 3, 7}) {
            const QList<TillProduct> sliced = TillProductReader().readAll({}, slice);
            QCOMPARE(sliced.size(), whole.size());
            for (int i = 0; i < whole.size(); ++i)
                QCOMPARE(figures(sliced[i]), figures(whole[i]));
        }
        const QList<TillProduct> byIds = TillProductReader().readIds(expected);
        QCOMPARE(byIds.size(), whole.size());
        for (int i = 0; i < whole.size(); ++i)
            QCOMPARE(figures(byIds[i]), figures(whole[i]));
        for (int i = 1; i < whole.size(); ++i)
            QVERIFY(TillProductReader::before(whole[i - 1], whole[i]));

        const auto find = [&whole](qint64 id) {
            return *std::find_if(whole.begin(), whole.end(), [id](const TillProduct &p) { return p.id == id; });
        };
        QCOMPARE(find(shop.shirt).stockQuantity, 7.0); // inactive variants still hold stock
        QCOMPARE(find(shop.shirt).variantCount, 1);
        QCOMPARE(find(shop.shirt).variantMaxPrice, 30.0);
        QVERIFY(find(shop.shirt).searchText.contains("sh-blue"));
        QCOMPARE(find(shop.box).stockQuantity, 4.0); // 9 cups make 4 sets
        QCOMPARE(find(shop.box).componentCount, 2);
        QCOMPARE(find(shop.tea).unitsCount, 1);
        QCOMPARE(find(shop.tea).modifiersCount, 1);
    }

    // Names the server's collation holds equal (case, accents, trailing blanks) keep code
    // point order across every page boundary, and the in-memory order agrees with the pages.
    void foldedNamesKeepCodePointOrder_data()
    {
        QTest::addColumn<QStringList>("names"); // in the order they are added
        QTest::newRow("case") << QStringList{"apple", "APPLE", "Banana", "Apple", "banana"};
        QTest::newRow("accent") << QStringList{QString::fromUtf8("\xC3\x84pfel"), "apfel", "Apfel",
                                               QString::fromUtf8("\xC3\xA4pfel"), "Apfelsaft"};
        QTest::newRow("trailing blank") << QStringList{"pear ", "pear", "Pear", "pear  "};
    }

    void foldedNamesKeepCodePointOrder()
    {
        QFETCH(QStringList, names);
        SaleFixture f;
        QList<QPair<QList<uint>, qint64>> added;
        for (const QString &name : names)
            added.append({name.toUcs4(), addTopLevel(name, 1)});
        std::sort(added.begin(), added.end());
        QList<qint64> expected;
        for (const auto &[codePoints, id] : added)
            expected.append(id);

        const TillProductReader reader;
        for (const int slice : {1, 2, TillProductReader::SLICE_SIZE})
            QCOMPARE(idsOf(reader.readAll({}, slice)), expected);
        QList<TillProduct> paged; // as the first tiles are read, a row a page
        while (paged.size() <= expected.size()) {
            const QList<TillProduct> page = reader.readPage(paged.isEmpty() ? nullptr : &paged.constLast(), 1);
            if (page.isEmpty())
                break;
            paged.append(page);
        }
        QCOMPARE(idsOf(paged), expected);
        QCOMPARE(idsOf(reader.readIds(expected)), expected); // sorted in memory
    }

    // A file changed by another tool may hold a name as a blob, which sorts after every text:
    // the whole list and the pages still end, each product read once. A stop after a while
    // ends a read that would not.
    void blobNamesEndTheRead()
    {
        if (isMysql())
            QSKIP("Only SQLite keeps a blob in a text column.");
        SaleFixture f;
        QList<qint64> ids;
        for (const char *name : {"apple", "Banana", "Tea", "blob one", "blob two", "blob three"})
            ids.append(addTopLevel(name, 1));
        QueryBuilder::open()->execute("UPDATE products SET name = CAST(name AS BLOB) WHERE name LIKE 'blob%'");
        QCOMPARE(QueryBuilder::open()
                     ->select("SELECT COUNT(*) AS n FROM products WHERE typeof(name) = 'blob'")
                     .first()
                     .toInt("n"),
                 3);
        std::sort(ids.begin(), ids.end());
        const TillProductReader reader;
        for (const int slice : {1, 2, 5, TillProductReader::SLICE_SIZE}) {
            std::stop_source stop;
            std::jthread guard([&stop](std::stop_token done) {
                std::mutex mutex;
                std::condition_variable_any wake;
                std::unique_lock lock(mutex);
                wake.wait_for(lock, done, std::chrono::seconds(20), [] { return false; });
                if (!done.stop_requested())
                    stop.request_stop();
            });
            QList<qint64> read = idsOf(reader.readAll(stop.get_token(), slice));
            guard.request_stop();
            std::sort(read.begin(), read.end());
            QCOMPARE(read, ids);
        }
        QList<TillProduct> paged;
        while (paged.size() <= ids.size()) {
            const QList<TillProduct> page = reader.readPage(paged.isEmpty() ? nullptr : &paged.constLast(), 1);
            if (page.isEmpty())
                break;
            paged.append(page);
        }
        QList<qint64> pagedIds = idsOf(paged);
        std::sort(pagedIds.begin(), pagedIds.end());
        QCOMPARE(pagedIds, ids);
    }

    // The search text is the name, SKU and barcode lower-cased as Qt's full case mapping does
    // it, for Latin, accented, Arabic and Greek names alike, whichever read made the tile.
    void searchTextIsLowerCased_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sku");
        QTest::newRow("Latin") << "Green TEA [Large]" << "GT-01@Z";
        QTest::newRow("accented") << QStringView(u"\u00C9CLAIR Caf\u00E9").toString() << "EC-1";
        QTest::newRow("Arabic") << QStringView(u"\u0634\u0627\u064A TEA").toString() << "AR-7";
        QTest::newRow("Greek") << QStringView(u"\u03A3\u039F\u03A6\u0399\u0391").toString() << "GR";
    }

    void searchTextIsLowerCased()
    {
        QFETCH(QString, name);
        QFETCH(QString, sku);
        SaleFixture f;
        const qint64 id = SaleFixture::addProduct(name, 10, 4, 1, QStringLiteral("single"), "629ABC");
        QueryBuilder::table("products").where("id", id).update({{"sku", sku}});
        const QString expected = (name + '\n' + sku + '\n' + "629ABC").toLower();
        const TillProductReader reader;
        QCOMPARE(reader.readAll().value(0).searchText, expected);
        QCOMPARE(reader.readPage(nullptr, 10).value(0).searchText, expected);
        QCOMPARE(reader.readIds({id}).value(0).searchText, expected);
    }

    // Tiles show the stock of the active branch, whichever read made them: the whole list,
    // a page, or rows read by id. Another branch's movements count for nothing.
    void tilesShowTheActiveBranchStock()
    {
        SaleFixture f;
        const qint64 north = QueryBuilder::table("branches").insert({{"name", "North"}}).lastInsertId;
        const qint64 rice = addTopLevel(QStringLiteral("Rice"), 10);
        stockOut(rice, 3);
        SaleFixture::stockIn(rice, 5, 4, north);
        const qint64 shirt = addTopLevel(QStringLiteral("Shirt"), 0, QStringLiteral("variation"));
        const qint64 small = SaleFixture::addProduct(QStringLiteral("Shirt - S"), 12, 4);
        QueryBuilder::table("products").where("id", small).update({{"parent_id", shirt}});
        SaleFixture::stockIn(small, 4, 4);
        SaleFixture::stockIn(small, 6, 4, north);
        const qint64 pair = addTopLevel(QStringLiteral("Rice pair"), 0, QStringLiteral("combo"));
        QueryBuilder::table("product_combo_items").insert({{"combo_product_id", pair}, {"component_product_id", rice}, {"quantity", 2}});
        const QHash<qint64, double> expected{{rice, 7}, {shirt, 4}, {pair, 3}};

        const TillProductReader reader;
        const QList<QPair<QString, QList<TillProduct>>> reads{
            {"whole list", reader.readAll({}, 2)}, {"page", reader.readPage(nullptr, 10)}, {"by id", reader.readIds({rice, shirt, pair})}};
        for (const auto &[read, products] : reads) {
            QCOMPARE(products.size(), 3);
            for (const TillProduct &product : products)
                QVERIFY2(product.stockQuantity == expected.value(product.id),
                         qPrintable(QStringLiteral("%1: %2 shows %3").arg(read, product.name).arg(product.stockQuantity)));
        }
    }

    // A stock-kept combo counts its sets over the components that keep stock; a napkin
    // that keeps none neither hides the combo nor stops it at the cart.
    void comboSetsSkipComponentsWithoutStock()
    {
        SaleFixture f;
        const qint64 cup = addTopLevel(QStringLiteral("Cup"), 9);
        const qint64 napkin = SaleFixture::addProduct(QStringLiteral("Napkin"), 1, 0, 0);
        const qint64 set = addTopLevel(QStringLiteral("Cup and napkin"), 0, QStringLiteral("combo"));
        QueryBuilder::table("product_combo_items")
            .pulckInsert({{{"combo_product_id", set}, {"component_product_id", cup}, {"quantity", 2}},
                          {{"combo_product_id", set}, {"component_product_id", napkin}, {"quantity", 1}}});
        const QList<TillProduct> rows = TillProductReader().readIds({set});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().stockQuantity, 4.0);
        QCOMPARE(rows.first().componentCount, 2);
        QVERIFY(TillGridFilter().shows(rows.first()));
    }

    void largeCatalogueOpensOnItsFirstTiles()
    {
        SaleFixture f;
        // The first names in the grid's order are sold out, so the first tiles need more
        // than one page read.
        QList<SqlRecord> rows;
        for (int i = 0; i < 150; ++i)
            rows.append({{"name", QString("A sold out %1").arg(i, 3, 10, QChar('0'))}, {"sale_price", 1}, {"allow_stock", 1}, {"is_active", 1}});
        for (int i = 0; i < 100; ++i)
            rows.append({{"name", QString("B open %1").arg(i, 3, 10, QChar('0'))}, {"sale_price", 1}, {"allow_stock", 0}, {"is_active", 1}});
        QueryBuilder::table("products").pulckInsert(rows);
        TillProductStore::setInlineLoadLimit(20);
        TillProductStore &store = f.session->store<TillProductStore>();
        QSignalSpy loading(&store, &TillProductStore::loadingChanged);

        store.openProducts();
        QVERIFY(store.loadingAll());
        QVERIFY(store.filtered().size() >= TillProductStore::PAGE_SIZE);
        QVERIFY(store.products().size() < 250);
        QCOMPARE(shownNames(store).first(), QString("B open 000"));
        QTRY_VERIFY(!store.loadingAll());
        QCOMPARE(store.products().size(), 250);
        QCOMPARE(store.filtered().size(), 100);
        QCOMPARE(loading.size(), 2);
        QCOMPARE(store.shownCount(), TillProductStore::PAGE_SIZE);

        // Leaving while the worker reads drops its answer.
        store.openProducts();
        QVERIFY(store.loadingAll());
        const qsizetype first = store.products().size();
        store.stopLoading();
        QVERIFY(!store.loadingAll());
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(store.products().size(), first);
    }

    void aSaleRereadsTheRowsItMoved()
    {
        SaleFixture f;
        const Shop shop = fillShop();
        const qint64 last = addTopLevel(QStringLiteral("Zz last one"), 1);
        TillProductStore &store = f.session->store<TillProductStore>();
        store.loadProducts();
        const QStringList before = shownNames(store);

        stockOut(shop.red, 1, 42);
        stockOut(shop.cup, 4, 42);
        stockOut(last, 1, 42);
        stockOut(shop.saucer, 1); // not this sale's
        QList<qint64> changed{shop.shirt, shop.box, shop.cup, last};
        std::sort(changed.begin(), changed.end());
        QCOMPARE(TillProductReader::changedBySale(42), changed);

        store.refreshAfterSale(42);
        QCOMPARE(store.product(shop.shirt)->stockQuantity, 6.0);
        QCOMPARE(store.product(shop.cup)->stockQuantity, 5.0);
        QCOMPARE(store.product(shop.box)->stockQuantity, 2.0);
        QCOMPARE(store.product(shop.saucer)->stockQuantity, 5.0); // not re-read
        QStringList after = before;
        after.removeAll("Zz last one"); // sold out now
        QCOMPARE(shownNames(store), after);

        // A new product joins in its place by name.
        const qint64 added = addTopLevel(QStringLiteral("Bread"), 2);
        store.refreshProducts({added});
        QStringList names;
        for (const TillProduct &product : store.products())
            names.append(product.name);
        QStringList sorted;
        for (const TillProduct &product : TillProductReader().readAll())
            sorted.append(product.name);
        QCOMPARE(names, sorted);
    }

    // The worker's answer is taken when it lands; a store closed before the finished worker
    // is deleted must not wait for it (it once waited for ever).
    void aStoreClosesAfterItsListLanded()
    {
        SaleFixture f;
        QList<SqlRecord> rows;
        for (int i = 0; i < 300; ++i)
            rows.append({{"name", QString("Item %1").arg(i, 3, 10, QChar('0'))}, {"sale_price", 1}, {"allow_stock", 0}, {"is_active", 1}});
        QueryBuilder::table("products").pulckInsert(rows);
        TillProductStore::setInlineLoadLimit(20);
        auto *store = new TillProductStore(*f.session);
        store->openProducts();
        QElapsedTimer waited;
        waited.start();
        // Plain event processing, which leaves deferred deletions for later, as a till does
        // while it works.
        while (store->loadingAll() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QVERIFY(!store->loadingAll());
        QCOMPARE(store->products().size(), 300);
        delete store;
    }

    void aChangeWhileTheWorkerReadsIsKept()
    {
        SaleFixture f;
        QList<SqlRecord> rows;
        for (int i = 0; i < 300; ++i)
            rows.append({{"name", QString("Item %1").arg(i, 3, 10, QChar('0'))}, {"sale_price", 1}, {"allow_stock", 0}, {"is_active", 1}});
        QueryBuilder::table("products").pulckInsert(rows);
        const qint64 soap = addTopLevel(QStringLiteral("Item soap"), 3);
        TillProductStore::setInlineLoadLimit(20);
        TillProductStore &store = f.session->store<TillProductStore>();
        store.openProducts();
        QVERIFY(store.loadingAll());
        stockOut(soap, 3, 7);
        store.refreshAfterSale(7);
        QTRY_VERIFY(!store.loadingAll());
        QVERIFY(store.product(soap));
        QCOMPARE(store.product(soap)->stockQuantity, 0.0);
        QVERIFY(!shownNames(store).contains("Item soap"));
    }
};

QTEST_GUILESS_MAIN(TillProductsTest)
#include "tst_TillProducts.moc"
