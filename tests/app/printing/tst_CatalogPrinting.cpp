/*
 * Tests the printed product catalogue from stored rows to finished PDF. The first two tests fill a
 * CatalogFixture database and read it back through CatalogStore. Others hand made-up products or
 * bare heights to groupByCategory() and CatalogColumns::paginate(), so grouping and column breaks
 * are checked without a database. CatalogDocument::build() turns groups, a design and a print
 * context into HTML, which is searched as text or rendered to PDF. The last test renders the same
 * HTML in two ways and compares the results page by page.
 */
#include "app/catalog/CatalogFixture.h"

#include "app/i18n/Translator.h"
#include "app/printing/CatalogColumns.h"
#include "app/printing/CatalogDocument.h"
#include "app/printing/CatalogStore.h"
#include "app/rules/CatalogDesign.h"
#include "host/print/engine/DocumentRenderer.h"
#include "support/PdfPages.h"

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

using Item = CatalogColumns::Item;

// Shared by every paginate() call here, so the expected column sizes below hold for these values
// only; work them out again after a change.
const CatalogColumns::Metrics kMetrics{20, 30, 15};

// Each pair is a category name and an entry height. Position matters: Item::entry refers back to
// the index in this list.
QList<CatalogColumns::Entry> entries(const QList<QPair<QString, double>> &list)
{
    QList<CatalogColumns::Entry> out;
    for (const auto &entry : list)
        out.append({entry.first, entry.second});
    return out;
}

// Reduces HTML to what a reader would see. simplified() turns line breaks and runs of spaces into
// single spaces, so a price pair such as "50.00 EGP 40.00 EGP" can be matched as one string,
// however the markup separates the two.
QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().simplified();
}

// Returns a fresh copy each time, so a test can switch an option without touching the others. The
// date is fixed to keep the output the same from run to run.
CatalogPrintContext context()
{
    CatalogPrintContext c;
    c.options = {{"show_logo", true},  {"show_store_name", true}, {"show_contact", true},  {"show_date", true},
                 {"show_image", false}, {"show_description", true}, {"show_brand", false}, {"show_price", true},
                 {"show_code", true},  {"show_offer", true},       {"group_by_category", true}};
    c.heading = "Product Catalog";
    c.printedAt = "2026-12-16";
    c.currency = "EGP";
    c.storeName = "Corner Shop";
    c.allowSku = true;
    return c;
}

} // namespace

// QtTest runs the private slots as tests, except that initTestCase() goes once before them all and
// printsToPdf_data() supplies the rows for printsToPdf(), paired by its _data suffix.
class tst_CatalogPrinting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Translator::instance().setLocale("en"); }
    void productsAndPrices();
    void limitAndPrintAll();
    void groupsInOrderOfAppearance();
    void tallEntryStandsAlone();
    void continuedCategoryStartsWithAHint();
    void shortCatalogIsBalanced();
    void longCatalogFillsEveryPage();
    void gridHeadingNeverLastOnAPage();
    void printsToPdf_data();
    void printsToPdf();
};

// Covers which products are listed and what price each one shows, with and without an offer.
void tst_CatalogPrinting::productsAndPrices()
{
    CatalogFixture db;
    CatalogFixture::Product parent;
    parent.name = "Shirt";
    parent.type = "variation";
    parent.salePrice = 0;
    const qint64 shirt = CatalogFixture::addProduct(parent);
    // The parent has price 0, so the 9.0 expected for Shirt below can only come from its variants:
    // it is the lower of 12 and 9.
    for (double price : {12.0, 9.0}) {
        CatalogFixture::Product variant;
        variant.name = "Shirt variant";
        variant.parentId = shirt;
        variant.salePrice = price;
        CatalogFixture::addProduct(variant);
    }
    CatalogFixture::Product cheese;
    cheese.name = "Cheese";
    cheese.salePrice = 50;
    const qint64 cheeseId = CatalogFixture::addProduct(cheese);
    // 20 percent off 50 takes away 10, which gives the 40.00 looked for in the document.
    const qint64 offer = QueryBuilder::table("offers")
                             .insert({{"name", "Week"}, {"offer_type", "percentage_discount"}, {"value", 20}, {"is_active", 1}})
                             .lastInsertId;
    QueryBuilder::table("product_offers").insert({{"offer_id", offer}, {"product_id", cheeseId}});
    CatalogFixture::Product old;
    old.name = "Retired";
    old.isActive = 0;
    CatalogFixture::addProduct(old);

    db.signInAdmin();
    CatalogStore store;
    store.fetch(false);
    // Five products are stored but two are listed: the variants are represented by their parent,
    // and the inactive one is left out. Cheese comes first although Shirt was inserted before it.
    QCOMPARE(store.total(), 2);
    const CatalogProduct &first = store.products().at(0);
    const CatalogProduct &second = store.products().at(1);
    QCOMPARE(first.name, QString("Cheese"));
    QCOMPARE(second.name, QString("Shirt"));
    QCOMPARE(second.salePrice, 9.0);

    CatalogDocument::Request request{{{QString(), {first}}}, "column_list", context(), {}, false};
    const QString offered = plainText(CatalogDocument::build(request));
    QVERIFY2(offered.contains("50.00 EGP 40.00 EGP"), qPrintable(offered));
    QVERIFY(CatalogDocument::build(request).contains("class=\"old\""));
    // The same request is built again with one option changed, so the missing 40.00 is due to
    // show_offer alone.
    request.context.options.insert("show_offer", false);
    const QString plain = plainText(CatalogDocument::build(request));
    QVERIFY(plain.contains("50.00 EGP"));
    QVERIFY(!plain.contains("40.00"));
}

void tst_CatalogPrinting::limitAndPrintAll()
{
    CatalogFixture db;
    QList<SqlRecord> rows;
    // 501 rows are one more than the limit of 500. Names are padded to three digits, P000 to P500,
    // so the search for "P10" finds just P100 to P109, ten rows; without padding, P10 itself would
    // be an eleventh.
    for (int i = 0; i < 501; ++i)
        rows.append({{"name", QString("P%1").arg(i, 3, 10, QChar('0'))}, {"sale_price", 1}});
    QueryBuilder::table("products").pulckInsert(rows);
    db.signInAdmin();
    CatalogStore store;
    store.fetch(false);
    QCOMPARE(store.total(), 500);
    QVERIFY(store.truncated());
    store.printAll = true;
    store.fetch(false);
    QCOMPARE(store.total(), 501);
    QVERIFY(!store.truncated());
    // The same store is fetched again with new settings, so total() must reflect the latest fetch
    // and not add to the earlier ones.
    store.search = "P10";
    store.printAll = false;
    store.fetch(false);
    QCOMPARE(store.total(), 10);
}

void tst_CatalogPrinting::groupsInOrderOfAppearance()
{
    auto product = [](const char *name, QVariant category, const char *categoryName) {
        CatalogProduct p;
        p.name = name;
        p.categoryId = category;
        p.categoryName = categoryName;
        return p;
    };
    // Drinks leads because "a" appears first, although its category id is higher than that of
    // Bread, and "d" joins it later. The product with a null category is second in the input, yet
    // its group goes last.
    const QList<CatalogGroup> groups = groupByCategory(
        {product("a", 2, "Drinks"), product("b", QVariant(), ""), product("c", 1, "Bread"), product("d", 2, "Drinks")});
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups.at(0).name, QString("Drinks"));
    QCOMPARE(groups.at(0).products.size(), 2);
    QCOMPARE(groups.at(1).name, QString("Bread"));
    QCOMPARE(groups.at(2).name, t("Uncategorized"));
}

void tst_CatalogPrinting::tallEntryStandsAlone()
{
    // The entry of 500 is taller than the 300 given to any page, so it can't fit however the
    // entries are arranged.
    const auto list = entries({{"", 50}, {"", 500}, {"", 50}});
    const QList<CatalogColumns::Page> pages = CatalogColumns::paginate(list, kMetrics, 300, 300);
    // The tall one takes a column by itself, the others go around it.
    bool alone = false;
    for (const CatalogColumns::Page &page : pages)
        for (const CatalogColumns::Column &column : page)
            if (column.size() == 1 && column.first().entry == 1)
                alone = true;
    QVERIFY(alone);
}

void tst_CatalogPrinting::continuedCategoryStartsWithAHint()
{
    // 30 entries of 40 need 1200, far more than one column of 300, so the category has to run on
    // into further columns. The first opens with the heading, the next with a hint.
    QList<QPair<QString, double>> list;
    for (int i = 0; i < 30; ++i)
        list.append({"Drinks", 40});
    const QList<CatalogColumns::Page> pages = CatalogColumns::paginate(entries(list), kMetrics, 300, 300);
    QCOMPARE(pages.first()[0].first().kind, Item::Heading);
    QCOMPARE(pages.first()[1].first().kind, Item::Hint);
    // Counted over all pages: later columns and pages may repeat the hint, but the heading itself
    // appears once.
    int headings = 0;
    for (const CatalogColumns::Page &page : pages)
        for (const CatalogColumns::Column &column : page)
            for (const Item &item : column)
                headings += item.kind == Item::Heading;
    QCOMPARE(headings, 1);
}

void tst_CatalogPrinting::shortCatalogIsBalanced()
{
    // Nine entries of 20 need only 180 and would fit in a single column of 1000. Three in each
    // column shows that they are spread evenly instead of filling the first column.
    QList<QPair<QString, double>> list;
    for (int i = 0; i < 9; ++i)
        list.append({"", 20});
    const auto all = entries(list);
    const QList<CatalogColumns::Page> pages = CatalogColumns::paginate(all, kMetrics, 1000, 1000);
    QCOMPARE(pages.size(), 1);
    for (const CatalogColumns::Column &column : pages.first())
        QCOMPARE(column.size(), 3);
}

void tst_CatalogPrinting::longCatalogFillsEveryPage()
{
    QList<QPair<QString, double>> list;
    for (int i = 0; i < 100; ++i)
        list.append({"", 20});
    const auto all = entries(list);
    const QList<CatalogColumns::Page> pages = CatalogColumns::paginate(all, kMetrics, 200, 200);
    QVERIFY(pages.size() > 1);
    // 196 px of room hold nine entries of 20: every column of every page but the last is full.
    for (qsizetype p = 0; p + 1 < pages.size(); ++p)
        for (const CatalogColumns::Column &column : pages.at(p))
            QCOMPARE(column.size(), 9);
    // Column sizes count items of every kind, so a total of 100 for 100 entries leaves no room for
    // extra headings or hints.
    int placed = 0;
    for (const CatalogColumns::Page &page : pages)
        for (const CatalogColumns::Column &column : page)
            placed += int(column.size());
    QCOMPARE(placed, 100);
}

void tst_CatalogPrinting::gridHeadingNeverLastOnAPage()
{
    // Rows of 4 cards with tall photos: a heading that would close a page moves to the next.
    QList<CatalogProduct> drinks;
    for (int i = 0; i < 36; ++i) {
        CatalogProduct p;
        p.id = i + 1;
        p.name = QString("Drink %1").arg(i);
        p.salePrice = 3;
        drinks.append(p);
    }
    CatalogPrintContext c = context();
    c.options.insert("show_image", true);
    // 32 drinks make eight full rows of four, and the remaining four products make one row under
    // the Snacks heading. The page breaks depend on heights measured by documentHeight.
    CatalogDocument::Request request{{{"Drinks", drinks.mid(0, 32)}, {"Snacks", drinks.mid(32)}}, "image_grid", c,
                                     &DocumentRenderer::documentHeight, false};
    const QString html = CatalogDocument::build(request);
    // These are positions in the HTML, with -1 for no match. A row position smaller than the break
    // position means the heading is the first thing after that break.
    const qsizetype heading = html.indexOf("Snacks");
    const qsizetype breakBefore = html.lastIndexOf("page-break-before", heading);
    const qsizetype rowBefore = html.lastIndexOf("<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"", heading);
    // Whatever lies between the heading and the page break before it, no card row does.
    QVERIFY(breakBefore < 0 || rowBefore < breakBefore || html.indexOf("page-break-before", heading) < 0);
    // Makes sure the catalogue really spans pages; on a single page the check above would hold
    // without testing a break.
    QVERIFY(html.contains("page-break-before"));
}

void tst_CatalogPrinting::printsToPdf_data()
{
    QTest::addColumn<QString>("design");
    // One row per known design, named after its id, so a design added to the list is tested
    // without a change here.
    for (const CatalogDesign &design : CatalogDesign::CATALOG_DESIGNS())
        QTest::newRow(qPrintable(design.id)) << design.id;
}

// A catalogue of many pages printed page by page holds, page for page, what the whole
// document laid out at once holds.
void tst_CatalogPrinting::printsToPdf()
{
    QFETCH(QString, design);
    QList<CatalogProduct> products;
    // Integer division gives ten categories of 40: i = 39 is still in category 1 and i = 40 starts
    // category 2. Every third product has a description, so entry heights vary.
    for (int i = 0; i < 400; ++i) {
        CatalogProduct p;
        p.id = i + 1;
        p.name = QString("Product %1").arg(i + 1);
        p.sku = QString("SKU-%1").arg(i + 1);
        p.description = i % 3 ? QString() : QString("A short product description");
        p.categoryId = i / 40 + 1;
        p.categoryName = QString("Category %1").arg(i / 40 + 1);
        p.salePrice = 10 + i;
        products.append(p);
    }
    CatalogDocument::Request request{groupByCategory(products), design, context(), &DocumentRenderer::documentHeight, false};
    const QString html = CatalogDocument::build(request);
    // Removes both PDFs when the test returns, including the early return of a failed check.
    QTemporaryDir dir;
    const QString path = dir.filePath("catalog.pdf");
    const QString wholePath = dir.filePath("whole.pdf");
    const double margin = CatalogDocument::marginMm(design);
    {
        // The inner block destroys the writer before the file is read, so the PDF is complete by
        // then.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
        QVERIFY(DocumentRenderer::renderPages(html, writer));
    }
    // Uses the same paper, orientation and margins as the paged file; otherwise the text would
    // break at different places and the page comparison would mean nothing.
    pdfpages::writeWhole(html, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin),
                                           QPageLayout::Millimeter),
                         wholePath);
    QProcess text;
    // Needs the pdftotext program on the path; "-" sends the text to standard output. If it can't
    // start or takes over 30 seconds, the test fails at the wait.
    text.start("pdftotext", {path, "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY(out.contains("Corner Shop"));
    QVERIFY(out.contains("Product Catalog"));
    for (int i : {1, 60, 120, 400})
        QVERIFY2(out.contains(QString("Product %1").arg(i)), qPrintable(QString("Product %1 missing").arg(i)));
    // Equal page counts are checked first, so the loop below covers every page of both files.
    const int pages = pdfpages::pageCount(wholePath);
    QVERIFY(pages > 2);
    QCOMPARE(pdfpages::pageCount(path), pages);
    // Requires a digit, so the heading "Product Catalog" isn't counted as a product.
    static const QRegularExpression product("Product \\d+");
    QStringList all;
    for (int p = 1; p <= pages; ++p) {
        const QStringList printed = pdfpages::matchesOnPage(path, p, product);
        QCOMPARE(printed, pdfpages::matchesOnPage(wholePath, p, product));
        all += printed;
    }
    // 400 matches of which 400 are distinct: no product is lost at a page break or printed twice.
    QCOMPARE(all.size(), 400);
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 400);
}

// Supplies main() along with the application object. The .moc include after it is needed because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_CatalogPrinting)
#include "tst_CatalogPrinting.moc"
