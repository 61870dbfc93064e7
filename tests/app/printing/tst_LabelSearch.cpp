/*
 * Holds the label search to the result of a plain contains-match over the products table: same
 * names, same order. matchesTheScan() fills a new database with the sample items for each term,
 * runs both searches, and also checks whether ProductTextSearch could narrow the query by its
 * index, which is expected on SQLite alone. indexFollowsChanges() changes products after they were
 * added and compares again, so that stale or missing index text shows up. Both tests share the
 * helpers searched(), scanned() and narrowed().
 */
#include "app/catalog/CatalogFixture.h"

#include "app/catalog/ProductTextSearch.h"
#include "app/data/DbDriver.h"
#include "app/printing/LabelRows.h"

#include <QtTest>

namespace {

struct Item
{
    const char *name;
    // A null pointer is stored as SQL NULL, so the search also meets a product without a SKU.
    const char *sku;
    const char *barcode;
    // Items that leave this out are active; "Green Tea old" sets 0.
    int active = 1;
};

// Names in Arabic, letter case inside and outside ASCII, the pattern characters, quotes, a
// character beyond the basic plane, and rows the search leaves out (inactive, no barcode).
const Item kItems[] = {
    {"Green Tea", "GT-1", "6281001"},
    {"GREEN TEA large", nullptr, "6281002"},
    {"شاي أخضر", "SH-1", "6281003"},
    {"شاي أحمر كبير", "SH-2", "6281004"},
    {"Éclair", "EC-1", "6281005"},
    {"éclair mini", "EC-2", "6281006"},
    {"100% Juice", "J_1", "6281007"},
    {"Back\\slash tool", "JX1", "6281008"},
    {"Say \"cheese\" board", "CH-1", "6281009"},
    {"Cup 😀 mug", "CUP", "6281010"},
    {"ΑΘΗΝΑ coffee", "GR-1", "6281011"},
    {"αθηνα coffee", "GR-2", "6281012"},
    {"Green Tea old", "GT-OLD", "6281013", 0},
    {"Green Tea loose", "GT-L", ""},
};

// The products' names by the plain contains-match: what a search read every product for.
QStringList scanned(const QString &term)
{
    QueryBuilder query = QueryBuilder::table("products as p");
    query.select("p.name").where("p.barcode", "!=", "").where("p.is_active", 1);
    // The group puts the three alternatives in parentheses. Without them AND would bind tighter
    // than OR, and a match on SKU or barcode would bring back inactive products.
    if (!term.isEmpty())
        query.group([&term](QueryBuilder &q) { q.like("p.name", term).orLike("p.sku", term).orLike("p.barcode", term); });
    QStringList names;
    // The id settles the order of equal names, so the comparison does not depend on the engine.
    for (const SqlRow &row : query.orderByAsc("p.name").orderByAsc("p.id").get())
        names << row.text("name");
    return names;
}

// Keeps the order in which the rows come back, so comparing with scanned() checks the sorting too.
QStringList searched(const QString &term)
{
    QStringList names;
    for (const LabelRow &row : labelrows::searchProducts(term, 0, 1000))
        names << row.name;
    return names;
}

// The query is never run; what counts is whether narrow() reports that it could use the index for
// the term.
bool narrowed(const QString &term)
{
    QueryBuilder query = QueryBuilder::table("products as p");
    return ProductTextSearch::narrow(query, term);
}

} // namespace

class tst_LabelSearch : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheScan_data();
    void matchesTheScan();
    void indexFollowsChanges();
};

void tst_LabelSearch::matchesTheScan_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("indexed"); // on SQLite
    // A minimum, not the full result: the term "e" matches more products than the two listed. The
    // full list is checked against scanned().
    QTest::addColumn<QStringList>("some"); // names every engine matches

    QTest::newRow("ASCII letters in any case") << "green TEA" << true << QStringList{"Green Tea", "GREEN TEA large"};
    QTest::newRow("Arabic") << "شاي أ" << true << QStringList{"شاي أحمر كبير", "شاي أخضر"};
    QTest::newRow("Arabic, three letters") << "أخض" << true << QStringList{"شاي أخضر"};
    // Two letters are too few for the index, while the three of the row above are enough. The
    // search must still find the products without it.
    QTest::newRow("Arabic, two letters") << "شا" << false << QStringList{"شاي أحمر كبير", "شاي أخضر"};
    QTest::newRow("one letter") << "e" << false << QStringList{"Green Tea", "GREEN TEA large"};
    // SQLite's LIKE ignores case for ASCII letters only, so "Éclair" is not promised here. The
    // same holds for the capital Greek name below.
    QTest::newRow("accented, small") << "éclair" << true << QStringList{"éclair mini"};
    QTest::newRow("accented, capital") << "ÉCLAIR" << true << QStringList{"Éclair"};
    QTest::newRow("Greek, small") << "αθη" << true << QStringList{"αθηνα coffee"};
    QTest::newRow("percent sign") << "00%" << true << QStringList{"100% Juice"};
    // The sample SKU "JX1" would match as well if the underscore were taken as a wildcard.
    QTest::newRow("underscore") << "J_1" << true << QStringList{"100% Juice"};
    QTest::newRow("backslash") << "k\\s" << true << QStringList{"Back\\slash tool"};
    QTest::newRow("quotes") << "\"cheese\"" << true << QStringList{"Say \"cheese\" board"};
    // Three characters, though the first takes two UTF-16 units in a QString. The row after it has
    // that one character alone and is too short for the index.
    QTest::newRow("beyond the basic plane") << "😀 m" << true << QStringList{"Cup 😀 mug"};
    QTest::newRow("one character beyond the basic plane") << "😀" << false << QStringList{"Cup 😀 mug"};
    QTest::newRow("barcode digits") << "628100" << true << QStringList{"100% Juice", "Green Tea"};
    // "Green Tea loose" contains "a l" too, but is left out for its missing barcode.
    QTest::newRow("spaces") << "a l" << true << QStringList{"GREEN TEA large"};
    QTest::newRow("no match") << "zzz" << true << QStringList{};
}

void tst_LabelSearch::matchesTheScan()
{
    QFETCH(QString, term);
    QFETCH(bool, indexed);
    QFETCH(QStringList, some);
    // Must exist before the static addProduct() calls, which are not handed the fixture.
    CatalogFixture db;
    for (const Item &item : kItems) {
        CatalogFixture::Product p;
        p.name = QString::fromUtf8(item.name);
        p.sku = item.sku ? QVariant(QString::fromUtf8(item.sku)) : QVariant();
        p.barcode = QString::fromUtf8(item.barcode);
        p.isActive = item.active;
        CatalogFixture::addProduct(p);
    }
    const QStringList names = searched(term);
    QCOMPARE(names, scanned(term));
    for (const QString &name : some)
        QVERIFY2(names.contains(name), qPrintable(name));
    // An empty list of names means that the term must find nothing.
    if (some.isEmpty())
        QVERIFY(names.isEmpty());
    // On other engines narrow() must report false for all terms.
    QCOMPARE(narrowed(term), indexed && dbDialect() == SqlDialect::Sqlite);
}

// Inserted, renamed, recoded and deleted products are found as the scan finds them, and the
// index holds exactly what the products table holds.
void tst_LabelSearch::indexFollowsChanges()
{
    CatalogFixture db;
    // Reused for all the inserts; name and barcode are set anew before each one.
    CatalogFixture::Product p;
    p.name = "Green Tea";
    p.barcode = "6281001";
    const qint64 tea = CatalogFixture::addProduct(p);
    p.name = "Mint Tea";
    p.barcode = "6281002";
    const qint64 mint = CatalogFixture::addProduct(p);
    p.name = "Sugar";
    p.barcode = "6281003";
    const qint64 sugar = CatalogFixture::addProduct(p);

    // These changes go straight to the table, so the index has to follow the table itself.
    // Afterwards there are Black Coffee (6281001), Sugar (9990001, SUG-9) and Green Mint
    // (6281004).
    QueryBuilder::table("products").where("id", tea).update({{"name", "Black Coffee"}});
    QueryBuilder::table("products").where("id", sugar).update({{"barcode", "9990001"}, {"sku", "SUG-9"}});
    QueryBuilder::table("products").where("id", mint).destroy();
    p.name = "Green Mint";
    p.barcode = "6281004";
    CatalogFixture::addProduct(p);

    // Holds old and new texts: "Tea" must find nothing any more, while "628100" must still find
    // Black Coffee and Green Mint but no longer Sugar.
    const QStringList terms{"Tea", "Green", "Coffee", "Mint", "628100", "999000", "SUG-9", "Sugar"};
    for (const QString &term : terms)
        QVERIFY2(searched(term) == scanned(term), qPrintable(term));
    // Fixed answers for three terms, since comparing two searches would pass if both were wrong in
    // the same way.
    QCOMPARE(searched("Tea"), QStringList());
    QCOMPARE(searched("Green"), QStringList{"Green Mint"});
    QCOMPARE(searched("999000"), QStringList{"Sugar"});
    if (dbDialect() == SqlDialect::Sqlite) {
        // Shows that the renamed product was found through the index and not by falling back to
        // the scan.
        QVERIFY(narrowed("Coffee"));
        // Fails when the index lacks a row's text or holds text the table no longer has.
        QueryBuilder::open()->execute("INSERT INTO fts_products (fts_products, rank) VALUES ('integrity-check', 1)");
    }
}

// Nothing here draws or prints, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_LabelSearch)
#include "tst_LabelSearch.moc"
