/*
 * Checks how a sale's lines are sorted by category onto printers and printed as kitchen tickets.
 * The routing tests write products and sales into the fixture's database, load the lines back
 * through SaleDocumentLoader and compare the tickets that TicketRouting makes from
 * printer-to-category mappings. The store tests cover which links count, which of two links wins a
 * shared category, and what CategoryPrinterStore refuses. The last two tests send real jobs to the
 * CUPS test queue, so they take the last job id before printing and look for jobs after it. init()
 * builds a new fixture and store before each test, and the store asks for the branch through a
 * callback that reads m_branch.
 */
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/printing/AfterSalePrint.h"
#include "app/printing/CategoryPrinterStore.h"
#include "app/printing/KitchenTicketPrinter.h"
#include "app/printing/SaleDocumentLoader.h"
#include "app/core/AppError.h"
#include "support/ShellFixture.h"
#include "app/shell/SettingStore.h"
#include "HostPrinting.h"
#include "support/TestPrinter.h"

#include <QSignalSpy>

// The routing table keeps lists of this type in a test data column, and QtTest moves column values
// through the meta-type system.
Q_DECLARE_METATYPE(TicketRouting::Mapping)
#include <QtTest>

// Category printers and the tickets of a stored sale, printed on the real print system.
class tst_KitchenTickets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void categoryIdsAreRead_data();
    void categoryIdsAreRead();
    void routing_data();
    void routing();
    void activeLinksOfTheBranchOnly();
    void laterRowByIdWinsASharedCategory_data();
    void laterRowByIdWinsASharedCategory();
    void storeWritesAndChecks();
    void ticketsPrintAndAFailedPrinterDoesNotStopTheNext();
    void ticketsWaitForTheSwitch();

private:
    qint64 category(const QString &name);
    qint64 product(const QString &name, const QVariant &categoryId);
    qint64 sale(const QList<std::pair<qint64, double>> &lines);
    // Reads the lines back from the database before routing, so the tests cover the loader's
    // category data together with the routing rules.
    QList<TicketRouting::Ticket> routeSale(qint64 saleId, const QList<TicketRouting::Mapping> &mappings);

    std::unique_ptr<ShellFixture> m_fixture;
    // Holds a callback that captures this test object and reads m_branch whenever the store asks
    // for the branch.
    std::unique_ptr<CategoryPrinterStore> m_store;
    HostPrinting m_host;
    qint64 m_branch = 1;
};

// A failure here makes QtTest skip the test functions, so a machine without the queue gives one
// clear message instead of a row of timeouts.
void tst_KitchenTickets::initTestCase()
{
    Translator::instance().setLocale("en");
    if (!TestPrinter::available())
        QFAIL("the CUPS test queue is missing: run scripts/print-queue.sh");
}

void tst_KitchenTickets::init()
{
    m_fixture = std::make_unique<ShellFixture>();
    // Kitchen tickets are printed at the till, whose cashier may hold nothing but its right.
    m_fixture->signInCashier({"pos.use"});
    // The tests compare English texts such as "Category Printer", so the locale is set again once
    // the fixture is up.
    Translator::instance().setLocale("en");
    m_branch = 1;
    // The first callback answers questions about rights, here with yes to all of them. The second
    // gives the branch whose links the store works on.
    m_store = std::make_unique<CategoryPrinterStore>([](const QString &) { return true; }, [this] { return m_branch; });
}

void tst_KitchenTickets::cleanup()
{
    // Released in the reverse order of init(), so the store does not outlive the fixture it was
    // built on.
    m_store.reset();
    m_fixture.reset();
}

qint64 tst_KitchenTickets::category(const QString &name)
{
    return QueryBuilder::table("categories").insert({{"name", name}}).lastInsertId;
}

qint64 tst_KitchenTickets::product(const QString &name, const QVariant &categoryId)
{
    return QueryBuilder::table("products").insert({{"name", name}, {"category_id", categoryId}}).lastInsertId;
}

// Writes a sale with one sale_items row per pair of product id and quantity, in the order given,
// which the routing tests rely on. The grand total is a fixed 99.5 and not the sum of the lines.
// Each line costs 9.75 a piece and carries the modifier "Extra cheese"; the printing test looks
// for that modifier on the ticket and for the prices to be absent.
qint64 tst_KitchenTickets::sale(const QList<std::pair<qint64, double>> &lines)
{
    // Static, so invoice numbers keep rising across all tests of the run, starting at 101.
    static int number = 100;
    const qint64 saleId = QueryBuilder::table("sales")
                              .insert({{"invoice_number", ++number}, {"invoice_date", "2026-12-15 12:30:00"}, {"cashier_name", "Mona"},
                                       {"grand_total", 99.5}})
                              .lastInsertId;
    for (const auto &[productId, quantity] : lines)
        QueryBuilder::table("sale_items")
            .insert({{"sale_id", saleId}, {"product_id", productId}, {"quantity", quantity}, {"unit_price", 9.75},
                     {"line_total", quantity * 9.75}, {"modifiers", R"([{"id":1,"name":"Extra cheese","price":2}])"}});
    return saleId;
}

QList<TicketRouting::Ticket> tst_KitchenTickets::routeSale(qint64 saleId, const QList<TicketRouting::Mapping> &mappings)
{
    return TicketRouting::route(SaleDocumentLoader::items(saleId), mappings);
}

void tst_KitchenTickets::categoryIdsAreRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<double>>("ids");

    QTest::newRow("numbers") << "[1,2,5]" << QList<double>{1, 2, 5};
    // Four entries give three ids: the text "3" is read as a number, 4.5 keeps its fraction, and
    // the two entries between them leave a single 0.
    QTest::newRow("numeric texts and junk") << R"(["3","x",null,4.5])" << QList<double>{3, 0, 4.5};
    QTest::newRow("not an array") << R"({"a":1})" << QList<double>{};
    // Broken JSON gives an empty list and no error, so such a link simply matches no category.
    QTest::newRow("not JSON") << "[1,2" << QList<double>{};
    QTest::newRow("empty") << "" << QList<double>{};
}

void tst_KitchenTickets::categoryIdsAreRead()
{
    QFETCH(QString, stored);
    QFETCH(QList<double>, ids);
    QCOMPARE(TicketRouting::parseCategoryIds(stored), ids);
}

void tst_KitchenTickets::routing_data()
{
    // The ids 1, 2 and 3 in the mappings are those routing() gets when it inserts Grill, Drinks
    // and Desserts in that order into a new database. In the first row Kitchen has {1, 3} and Bar
    // {2, 3}: category 3 is in both, so it goes to Bar, the later one, and Kitchen keeps Grill
    // alone.
    QTest::addColumn<QList<TicketRouting::Mapping>>("mappings");
    QTest::addColumn<QStringList>("expected"); // "printer: category names in order"

    // Lines in order: grill (cat 1), drink (cat 2), dessert (cat 3), loose item (no category), grill again.
    QTest::newRow("later row wins a shared category")
        << QList<TicketRouting::Mapping>{{"Kitchen", {1, 3}}, {"Bar", {2, 3}}} << QStringList{"Kitchen: Grill", "Bar: Drinks, Desserts"};
    // The mapping names 3 before 1, yet Grill is expected first because the burger comes before
    // the dessert in the sale.
    QTest::newRow("two categories on one printer in sale order")
        << QList<TicketRouting::Mapping>{{"Kitchen", {3, 1}}} << QStringList{"Kitchen: Grill, Desserts"};
    // No line of the sale has category 99, so the printer gets no ticket at all, not an empty one.
    QTest::newRow("unlinked categories print nothing") << QList<TicketRouting::Mapping>{{"Kitchen", {99}}} << QStringList{};
    // The bag has no category and is matched by id 0. Its category name is empty, so nothing
    // follows the colon.
    QTest::newRow("category 0 takes lines without category")
        << QList<TicketRouting::Mapping>{{"Counter", {0}}} << QStringList{"Counter: "};
}

void tst_KitchenTickets::routing()
{
    QFETCH(QList<TicketRouting::Mapping>, mappings);
    QFETCH(QStringList, expected);
    // Insert order matters: the categories must get the ids 1, 2 and 3 that routing_data() writes
    // as literals.
    const qint64 grill = product("Burger", category("Grill"));
    const qint64 drink = product("Cola", category("Drinks"));
    const qint64 dessert = product("Kunafa", category("Desserts"));
    const qint64 loose = product("Bag", QVariant());
    // The burger appears twice, with other products between, to show that lines of one category
    // are gathered into one group.
    const qint64 saleId = sale({{grill, 1}, {drink, 2}, {dessert, 1}, {loose, 1}, {grill, 3}});
    QStringList actual;
    for (const TicketRouting::Ticket &ticket : routeSale(saleId, mappings)) {
        QStringList names;
        for (const TicketRouting::Group &group : ticket.groups)
            names.append(group.categoryName);
        actual.append(ticket.printer + ": " + names.join(", "));
        // The two burger lines, of 1 and 3 pieces, must share the Grill group and stay two lines,
        // not become one of 4. The condition picks out the data rows in which Kitchen prints
        // Grill.
        if (ticket.printer == "Kitchen" && !ticket.groups.isEmpty() && ticket.groups.first().categoryName == "Grill")
            QCOMPARE(ticket.groups.first().lines.size(), 2);
    }
    QCOMPARE(actual, expected);
}

// Three links differ in one point each: the first is active in branch 1, the second is switched
// off, the third belongs to branch 2. The first sets no is_active and must still be listed, so a
// link counts as active unless told otherwise.
void tst_KitchenTickets::activeLinksOfTheBranchOnly()
{
    QueryBuilder::table("branches").insert({{"name", "Second"}});
    QueryBuilder::table("category_printers").insert({{"printer_name", "Kitchen"}, {"category_ids", "[1]"}, {"branch_id", 1}});
    QueryBuilder::table("category_printers")
        .insert({{"printer_name", "Off"}, {"category_ids", "[2]"}, {"branch_id", 1}, {"is_active", 0}});
    QueryBuilder::table("category_printers").insert({{"printer_name", "Elsewhere"}, {"category_ids", "[3]"}, {"branch_id", 2}});
    const QList<TicketRouting::Mapping> active = m_store->listActive();
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.first().printerName, QString("Kitchen"));
    QCOMPARE(active.first().categoryIds, QList<double>{1});
}

void tst_KitchenTickets::laterRowByIdWinsASharedCategory_data()
{
    // Both orders are needed. If links were sorted by name, the row Alpha, Zulu would still pass,
    // but Zulu, Alpha would come back reversed and hand the burger to Zulu instead of Alpha.
    QTest::addColumn<QStringList>("printers"); // in the order the rows are written
    QTest::newRow("names in id order") << QStringList{"Alpha", "Zulu"};
    QTest::newRow("names against id order") << QStringList{"Zulu", "Alpha"};
}

void tst_KitchenTickets::laterRowByIdWinsASharedCategory()
{
    QFETCH(QStringList, printers);
    const qint64 grill = category("Grill");
    for (const QString &name : printers)
        QueryBuilder::table("category_printers").insert({{"printer_name", name}, {"category_ids", QString("[%1]").arg(grill)}, {"branch_id", 1}});
    // Routing lets the later mapping win, so the order of this list decides which printer gets a
    // shared category. It must follow the row ids, which rise in the order of the inserts above.
    const QList<TicketRouting::Mapping> active = m_store->listActive();
    QStringList names;
    for (const TicketRouting::Mapping &mapping : active)
        names.append(mapping.printerName);
    QCOMPARE(names, printers);
    const QList<TicketRouting::Ticket> tickets = routeSale(sale({{product("Burger", grill), 1}}), active);
    QCOMPARE(tickets.size(), 1);
    QCOMPARE(tickets.first().printer, printers.last());
}

// The steps build on the one Kitchen row created first, so it has to survive until the last lines
// delete it.
void tst_KitchenTickets::storeWritesAndChecks()
{
    const qint64 grill = category("Grill");
    const qint64 drinks = category("Drinks");
    // The spaces around the name must be gone when the row is read back. Category ids are passed
    // as double, the type the mappings use.
    const qint64 id = m_store->createOrUpdate({"  Kitchen  ", {double(grill), double(drinks)}, true});
    const QJsonObject row = m_store->findById(id).value();
    QCOMPARE(row.value("printer_name").toString(), QString("Kitchen"));
    // The names are joined with the Arabic comma even though the locale is English.
    QCOMPARE(row.value("category_names").toString(), QString("Grill، Drinks"));
    QCOMPARE(row.value("branch_id").toInt(), 1);
    QVERIFY(!m_store->isUnique("printer_name", "Kitchen"));
    QVERIFY(m_store->isUnique("printer_name", "Kitchen", id)); // its own printer again
    QCOMPARE(m_store->usedCategoryIds(), (QSet<double>{double(grill), double(drinks)}));
    // Given the row's own id, its categories no longer count as used, so editing a link does not
    // collide with itself.
    QVERIFY(m_store->usedCategoryIds(id).isEmpty());

    // The index refuses a second row of the same printer in the branch.
    QVERIFY_THROWS_EXCEPTION(std::exception, m_store->createOrUpdate({"Kitchen", {double(grill)}, true}));
    // A link needs at least one category, and a name that is more than spaces.
    QVERIFY_THROWS_EXCEPTION(AppError, m_store->createOrUpdate({"Bar", {}, true}));
    QVERIFY_THROWS_EXCEPTION(AppError, m_store->createOrUpdate({"   ", {1}, true}));

    // The search text "kitch" finds "Kitchen", so part of the name in another letter case is
    // enough.
    const CategoryPrinterStore::Page page = m_store->paginate(1, 10, "kitch", 1);
    QCOMPARE(page.total, 1);
    // With 0 as the last argument the same row is not found, even without a search text.
    QCOMPARE(m_store->paginate(1, 10, {}, 0).total, 0);

    // Same branch as m_store but every right refused, so the exception comes from the rights
    // check. The row must still be there for the real destroy below.
    CategoryPrinterStore readOnly([](const QString &) { return false; }, [] { return qint64(1); });
    QVERIFY_THROWS_EXCEPTION(AppError, readOnly.destroy(id));
    m_store->destroy(id);
    QVERIFY(!m_store->findById(id));
}

void tst_KitchenTickets::ticketsPrintAndAFailedPrinterDoesNotStopTheNext()
{
    const qint64 grill = category("Grill");
    const qint64 drinks = category("Drinks");
    const qint64 saleId = sale({{product("Burger", grill), 2}, {product("Cola", drinks), 1}});
    PrintDispatch dispatch;
    // Connected before printing starts, so that no notice is missed.
    QSignalSpy notices(&dispatch, &PrintDispatch::noticed);
    KitchenTicketPrinter tickets(dispatch);
    // Jobs are recognised by an id above this one, so it must be read before anything is sent.
    const int before = TestPrinter::lastJobId();
    // The missing printer comes first: the real one must still print.
    QFuture<void> done = tickets.printCategoryTickets(saleId, {"thermal_80", "Corner Shop"},
                                                      {{"Printer That Is Gone", {double(drinks)}}, {TestPrinter::queue(), {double(grill)}}});
    // The result arrives through the event loop, which this macro keeps running while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(done.isFinished(), 20000);
    // One notice for the missing printer and none for the ticket that printed.
    QCOMPARE(notices.size(), 1);
    const PrintNotice notice = notices.first().first().value<PrintNotice>();
    QCOMPARE(notice.summary, QString("Category Printer"));
    QCOMPARE(notice.detail, QString("Failed to print to Printer That Is Gone"));
    QCOMPARE(notice.lifeMs, 8000);
    const QStringList jobs = TestPrinter::jobFilesAfter(before, 1);
    QCOMPARE(jobs.size(), 1);
    // On the roll of the ticket's design: 80 mm wide, as long as the ticket.
    const QList<QSizeF> sizes = TestPrinter::pageSizesPt(jobs.first());
    QCOMPARE(sizes.size(), 1);
    // 80 mm is 80 / 25.4 * 72 = 226.8 points, with half a point allowed for rounding. The height
    // limit of 700 lies below the 842 points of an A4 sheet.
    QVERIFY2(qAbs(sizes.first().width() - 80 / 25.4 * 72) <= 0.5 && sizes.first().height() < 700,
             qPrintable(QString("page %1 x %2 pt").arg(sizes.first().width()).arg(sizes.first().height())));
    const QString text = TestPrinter::text(jobs.first());
    QVERIFY2(text.contains("Order Ticket"), qPrintable(text));
    QVERIFY(text.contains("INV-"));
    QVERIFY(text.contains("Burger"));
    QVERIFY(text.contains("Extra cheese"));
    // The cola belonged to the missing printer and must not be moved to the working one.
    QVERIFY(!text.contains("Cola"));
    // A kitchen ticket shows no prices: neither 9.75 for one burger nor 2 * 9.75 = 19.5 for the
    // line.
    QVERIFY(!text.contains("9.75"));
    QVERIFY(!text.contains("19.5"));
}

void tst_KitchenTickets::ticketsWaitForTheSwitch()
{
    // Replaces the cashier signed in by init(), as this test writes settings and a printer link.
    m_fixture->signInAdmin();
    SettingStore &settings = m_fixture->session->settings();
    // Keeps the receipt itself from printing, so a new job can be nothing but a kitchen ticket.
    settings.set("invoice_options", QJsonObject{{"print_mode", "stop"}});
    const qint64 grill = category("Grill");
    const qint64 saleId = sale({{product("Burger", grill), 1}});
    m_store->createOrUpdate({TestPrinter::queue(), {double(grill)}, true});
    PrintDispatch dispatch;
    QSignalSpy dialog(&dispatch, &PrintDispatch::dialogRequested);
    AfterSalePrint after(dispatch, settings, *m_store);

    settings.set("allow_category_printer", false);
    int before = TestPrinter::lastJobId();
    QFuture<void> done = after.afterSale(saleId);
    QTRY_VERIFY(done.isFinished());
    // That no job comes cannot be waited for as a condition, so a late one gets a moment to show
    // up before the ids are compared.
    QTest::qWait(300);
    QCOMPARE(TestPrinter::lastJobId(), before);

    // Switched on, the ticket prints although the receipt's mode is "stop".
    settings.set("allow_category_printer", true);
    // Read again so that the count below covers the second call alone.
    before = TestPrinter::lastJobId();
    done = after.afterSale(saleId);
    QTRY_VERIFY_WITH_TIMEOUT(done.isFinished(), 20000);
    QCOMPARE(TestPrinter::jobFilesAfter(before, 1).size(), 1);
    // The spy has watched both calls: neither the switched-off nor the printed ticket may open the
    // dialog.
    QCOMPARE(dialog.size(), 0);
}

QTEST_MAIN(tst_KitchenTickets)
#include "tst_KitchenTickets.moc"
