/*
 * Runs the till page against a real database and checks it from three sides: the cart and its
 * totals, the rows a sale leaves in the tables, and the geometry and pictures of the widgets. A
 * test seeds products, offers and stored preferences first, then calls openTill, then acts through
 * fields, keys, the scanner or TillSession. FullShop splits the same way, with its constructor run
 * before the till opens and ringUp after it. Work that finishes later, such as picture decoding,
 * printing and background loading, is awaited with QTRY checks, so the order of waits and checks
 * matters.
 */
#include "TillScreenFixture.h"
#include "../../printing/HostPrinting.h"

#include "app/operations/ShiftStore.h"
#include "app/pos/TillLayoutPrefs.h"
#include "app/pos/TillProductStore.h"
#include "app/catalog/ui/ProductFormDialog.h"
#include "app/pos/ui/CartBody.h"
#include "app/pos/ui/CartFooter.h"
#include "app/pos/ui/CartLineRow.h"
#include "app/pos/ui/CartListOverlap.h"
#include "app/pos/ui/CartResizeHandle.h"
#include "app/pos/ui/FloatingPayButton.h"
#include "app/pos/ui/HeldSalesDialog.h"
#include "app/pos/ui/HoldSaleDialog.h"
#include "app/pos/ui/TillGridSkeleton.h"
#include "app/pos/ui/ModernUnitPicker.h"
#include "app/pos/ui/ModernVariantPicker.h"
#include "app/pos/ui/ProductGrid.h"
#include "app/pos/ui/ProductTileModel.h"
#include "app/rules/Formatting.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/FormField.h"
#include "app/shell/ui/QuantityStepper.h"
#include "app/shell/ui/ScanOverlay.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/Popover.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "support/Screenshots.h"
#include "support/TestPrinter.h"
#include "support/WidgetTestCase.h"

#include <QBuffer>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

namespace {

// A window of this size must make isSmallScreen() true; the tests of stacked panels, the floating
// payment button and the camera trigger rest on that.
constexpr QSize kPhone(420, 860);

// A drag of the cart list's grip by `dy` pixels, as the pointer does it.
void dragHandle(CartResizeHandle *handle, int dy)
{
    // The start is fixed once in screen coordinates. The handle moves along with the list's edge
    // during the drag, so a start measured from the handle again would drift.
    const QPoint from = handle->mapToGlobal(handle->rect().center());
    // Local positions are worked out anew for each event, because the handle may have moved since
    // the last one.
    const auto send = [handle](QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, handle->mapFromGlobal(global), handle->mapFromGlobal(global), global, Qt::LeftButton, buttons, {});
        QApplication::sendEvent(handle, &event);
    };
    // The pointer goes halfway first and then the full way: with dy = 30 the moves stand at 15 and
    // 30. The release reports no pressed button, as Qt does once the last button is up.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(0, dy / 2), Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(0, dy), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::NoButton);
}

// A product picture as the product form stores it: a data URL.
QString pictureOf(const QColor &colour)
{
    // The circle starts at 22 and is 52 wide, which leaves 22 px on the far side of the 96 px
    // square, so a picture that is cropped or off centre is easy to see in the screenshots.
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.lighter(160));
    painter.drawEllipse(22, 22, 52, 52);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is written through the buffer into `bytes`, which is why the buffer is opened before
    // the save and the bytes are encoded after it.
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + QString::fromLatin1(bytes.toBase64());
}

// Writes an incoming stock movement straight into the table, which gives the product a purchase
// cost. The products it is used for start with a stock of 0, so this movement is their only stock
// and its unit cost the only cost. Call it before the till opens.
void stockIn(qint64 product, double quantity, double unitCost)
{
    QueryBuilder::table("stock_movements")
        .insert({{"branch_id", 1}, {"product_id", product}, {"type", "in"}, {"quantity", quantity}, {"unit_cost", unitCost},
                 {"occurred_at", "2026-01-01 08:00:00"}});
}

// Inserts an active offer and links it to the given products, returning the offer's id. With an
// empty list no link is written, which suits an offer on the whole cart such as the spend offer
// below.
qint64 addOffer(const SqlRecord &fields, const QList<qint64> &products)
{
    SqlRecord record{{"is_active", 1}};
    record.append(fields);
    const qint64 id = QueryBuilder::table("offers").insert(record).lastInsertId;
    for (qint64 product : products)
        QueryBuilder::table("product_offers").insert({{"offer_id", id}, {"product_id", product}});
    return id;
}

// The window with a dialog over it, centred as a dialog opens over its window on a screen
// of the window's size (the offscreen screen is smaller and pushes dialogs to its corner).
QImage withDialog(QWidget *window, QWidget *dialog)
{
    // On a phone the dialog takes the screen's width, as it does on a screen of that size.
    if (dialog->width() > window->width()) {
        // The minimum width is lowered before the resize, because Qt does not let a widget go
        // below its minimum: a dialog with a 480 px minimum would stay 480 px wide over a 420 px
        // window.
        dialog->setMinimumWidth(std::min(dialog->minimumWidth(), window->width()));
        dialog->resize(window->width(), dialog->height());
        QApplication::processEvents();
    }
    // Window, dark veil and dialog are painted in this order into a picture; the window on screen
    // is not touched.
    QImage image = Screenshots::grab(window);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 90));
    const QImage shown = Screenshots::grab(dialog);
    // A third of the free height goes above the dialog: a 300 px dialog over a 768 px window
    // starts at 156.
    painter.drawImage(QPoint((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 3), shown);
    painter.end();
    return image;
}

// Text cut by its label's edge leaves ink in the label's first or last pixel column.
bool inkAtTheSides(QWidget *label)
{
    // Pixels count as ink when they are not fully transparent and their lightness is under 128 of
    // 255. A dark background would count as well, so the check fits dark text on a light dialog.
    const QImage image = Screenshots::grab(label);
    for (int y = 0; y < image.height(); ++y)
        for (int x : {0, image.width() - 1}) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 0 && pixel.lightness() < 128)
                return true;
        }
    return false;
}

// An empty cart gives false, so a layout check cannot pass just because there were no rows to look
// at.
bool allRowsAre(TillPage *till, CartLineRow::Arrangement arrangement)
{
    for (CartLineRow *row : till->cartRows())
        if (row->arrangement() != arrangement)
            return false;
    return !till->cartRows().isEmpty();
}

// A shop whose cart holds every kind of line the till shows: pictures and kind icons, a
// price offer, a modifier, a pack unit, a below-cost line, a wholesale price, a plan with
// interest and an offer hint. Seeded before the till opens, rung up after.
struct FullShop
{
    // Seeds settings, products, offers, units and the customer straight into the tables and keeps
    // the ids that ringUp needs. The page must not be open yet, since it is meant to find this
    // data when it loads.
    FullShop(TillScreenFixture &f, bool ar) : arabic(ar)
    {
        SettingStore &settings = f.session->settings();
        for (const char *key : {"allow_stock", "allow_modifier", "allow_installment_plans", "allow_wholesale_price", "allow_tax"})
            settings.set(key, true);
        settings.set("invoice_options", QJsonObject{{"columns", QJsonObject{{"offer", true}}}});
        // Picks one of two texts by language, so both locales share the same seeding code and
        // differ only in what is shown.
        const auto name = [ar](const char *inArabic, const char *inEnglish) { return ar ? QString::fromUtf8(inArabic) : QString(inEnglish); };
        tea = f.addProduct(name("شاي أخضر بالنعناع", "Green tea with mint"), 12.5, "62810001", 40, "SKU-101");
        coffee = f.addProduct(name("قهوة عربية", "Arabic coffee"), 30, "62810002", 40, "SKU-102");
        // Ten percent of the coffee's 30 takes 3 off a unit.
        addOffer({{"name", name("خصم عشرة", "Ten off")}, {"offer_type", "percentage_discount"}, {"value", 10}}, {coffee});
        burger = f.addProduct(name("برجر لحم", "Beef burger"), 24, "62810003", -1, "SKU-103");
        const qint64 cheese = QueryBuilder::table("modifiers")
                                  .insert({{"name", name("جبنة إضافية", "Extra cheese")}, {"price", 3}, {"is_active", 1}})
                                  .lastInsertId;
        // The link lets the burger carry the modifier. The same id, name and price are kept in
        // `modifier`, which ringUp attaches to the line: 24 plus 3 makes 27.
        QueryBuilder::table("product_modifiers").insert({{"product_id", burger}, {"modifier_id", cheese}});
        modifier = CartModifier{cheese, name("جبنة إضافية", "Extra cheese"), 3};
        water = f.addProduct(name("ماء معدني", "Mineral water"), 1.5, "62810004", 120, "SKU-104");
        const qint64 carton = QueryBuilder::table("units").insert({{"name", name("كرتون", "Carton")}, {"short_name", name("كرتون", "ctn")}}).lastInsertId;
        // A carton of twelve costs 16, while twelve single bottles at 1.50 would cost 18, so the
        // price shows which unit a line uses. The second unit is also what makes the till ask for
        // a unit when water is picked.
        QueryBuilder::table("product_units")
            .insert({{"product_id", water}, {"unit_id", carton}, {"factor", 12}, {"sale_price", 16}, {"is_active", 1}});
        // Sold at 4.00, bought in at 6.00.
        salt = f.addProduct(name("ملح بحري", "Sea salt"), 4, "62810005", 0, "SKU-105");
        // Salt was added with a stock of 0, so these ten units at 6 are its only stock, and
        // selling at 4 loses 2 on each.
        stockIn(salt, 10, 6);
        dates = f.addProduct(name("تمر سكري", "Sukkari dates"), 45, "62810006", 40, "SKU-106");
        // Sold by weight: a decimal quantity in its stepper.
        const qint64 kilo = QueryBuilder::table("units").insert({{"name", name("كيلو", "Kilogram")}, {"short_name", name("كغ", "kg")}, {"is_fraction", 1}}).lastInsertId;
        // The wholesale price of 39 stands against a retail price of 45. The fractional unit is
        // what allows a quantity such as 12.375.
        QueryBuilder::table("products").where("id", dates).update({{"wholesale_price", 39}, {"unit_id", kilo}});
        juice = f.addProduct(name("عصير برتقال", "Orange juice"), 7.25, "62810007", 40, "SKU-107");
        // With one juice in the cart the offer is not earned yet, so the line has something to
        // suggest.
        addOffer({{"name", name("اشتر ٢ واحصل على ١", "Buy 2 get 1")}, {"offer_type", "buy_x_get_y"}, {"buy_quantity", 2}, {"get_quantity", 1}},
                 {juice});
        phone = f.addProduct(name("هاتف ذكي", "Smartphone"), 1200, "62810008", 5, "SKU-108");
        // Burger, salt, dates and phone are left out on purpose: their lines must show the icon of
        // their kind instead of a picture.
        const QList<std::pair<qint64, QColor>> pictures{{tea, QColor(0x16, 0xa3, 0x4a)}, {coffee, QColor(0x92, 0x40, 0x0e)},
                                                        {water, QColor(0x0e, 0xa5, 0xe9)}, {juice, QColor(0xf9, 0x73, 0x16)}};
        for (const auto &[id, colour] : pictures)
            QueryBuilder::table("products").where("id", id).update({{"image", pictureOf(colour)}});
        // The customer is marked as wholesale, which makes the cart take the wholesale price of
        // the products that have one.
        customer = QueryBuilder::table("contacts")
                       .insert({{"type", "customer"}, {"name", name("مؤسسة النور", "Al Noor Trading")}, {"is_wholesale", 1},
                                {"contact_number", 1}})
                       .lastInsertId;
    }

    // Builds the cart in a fixed order that the tests rely on by index: 0 tea, 1 coffee, 2 burger,
    // 3 salt, 4 dates, 5 juice, 6 phone and 7 the water carton. A product added in the middle
    // would shift the rows the other tests look at.
    void ringUp(TillPage *till)
    {
        TillSession &session = till->till();
        session.setCustomer(customer);
        // Waits until the cart knows the customer's wholesale terms. Lines added earlier could be
        // priced at retail, and the dates line is expected at its wholesale price.
        QTRY_VERIFY(session.cart().customerPricing().wholesale);
        for (qint64 id : {tea, coffee, burger, salt, dates, juice, phone})
            QVERIFY(session.addProduct(id));
        // Three teas come to 37.50, two salts make a below-cost line of 8.00, and 12.375 kg of
        // dates at 39 come to 482.625, which also tests rounding and the width of the quantity
        // field.
        session.setQuantity(0, 3);
        session.setQuantity(3, 2);
        session.setQuantity(4, 12.375);
        Cart &cart = session.cart();
        cart.updateCartModifiers(2, {modifier});
        installment::PlanSnapshot plan;
        plan.name = arabic ? QString::fromUtf8("ثلاثة أشهر") : QString("Three months");
        plan.downPaymentPercent = 20;
        plan.interestPercent = 10;
        // The shares 34, 33 and 33 add up to 100, one payment a month for three months.
        plan.items = {{"1", 34, 1, "months"}, {"2", 33, 2, "months"}, {"3", 33, 3, "months"}};
        cart.updateCartInstallmentPlan(6, plan);
        // Modifier and plan were written to the cart directly, past the session. This one call
        // after both edits tells the session that the cart has changed.
        session.cartEdited();
        // Water goes through activateProduct and not addProduct, because choosing the unit is part
        // of the page. The picker's entry 0 is the single bottle and entry 1 the carton.
        till->activateProduct(water);
        auto *picker = till->findChild<ModernUnitPicker *>();
        QVERIFY(picker);
        picker->choose(1);
        // Seven lines from the loop and the carton make eight.
        QCOMPARE(cart.lines().size(), 8);
    }

    bool arabic;
    // Filled by the constructor and read by ringUp and the tests; the customer and some of the
    // products are also used to write a past sale and to hold further carts.
    qint64 tea, coffee, burger, water, salt, dates, juice, phone, customer;
    CartModifier modifier;
};

} // namespace

// The till on a real database file: a whole sale typed as a scanner types it, the grid's
// rules and the renders a cashier sees.
class TillScreenTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // Runs once before the tests. If it fails, Qt Test runs none of them, so a missing print queue
    // is reported once and plainly instead of as a timeout while waiting for the receipt.
    void initTestCase()
    {
        if (!TestPrinter::available())
            QFAIL("the CUPS test queue is missing: run scripts/print-queue.sh");
    }

    // Follows one tea at 12.50 from the scanned code through the cart and the cash key to the
    // stored sale, the stock movement, the shift totals and the printed receipt. The steps are
    // checked in the order in which they happen.
    void wholeSaleFromScannerToReceipt()
    {
        HostPrinting host;
        TillScreenFixture f;
        SettingStore &settings = f.session->settings();
        settings.set("allow_shift", true);
        // Silent mode with a named queue sends the receipt straight to the test printer, with no
        // print dialog to answer.
        settings.set("invoice_options", QJsonObject{{"print_mode", "silent"}, {"printer_name", TestPrinter::queue()}});
        const qint64 tea = f.addProduct("Green tea", 12.5, "6281000000017", 8);
        ShiftStore &shifts = f.session->store<ShiftStore>();
        // The prompt the gate raises is answered by opening a shift with no float.
        QObject::connect(&shifts, &ShiftStore::promptVisibleChanged, &shifts, [&shifts](bool visible) {
            // The signal also fires when the prompt closes, hence the test on `visible`. The zero
            // timer starts the shift after the signal's handlers have returned, so the store is
            // not changed in the middle of its own notification.
            if (visible)
                QTimer::singleShot(0, &shifts, [&shifts] { shifts.start(0); });
        });
        // Opened after the connection above, because the gate raises its prompt together with the
        // page and the signal would be missed otherwise.
        TillPage *till = f.openTill();
        QVERIFY(till);
        QTRY_VERIFY(shifts.active().has_value());

        // The wedge types into whatever has the focus, all keys within a few milliseconds.
        till->searchField()->setFocus();
        // The code is typed without pauses and ended with Return. The checks after it tell a scan
        // from a search: one line in the cart, and an empty search field.
        QTest::keyClicks(till->searchField(), "6281000000017");
        QTest::keyClick(till->searchField(), Qt::Key_Return);
        QCOMPARE(till->till().cart().lines().size(), 1);
        QCOMPARE(till->till().cart().lines().first().productId, tea);
        QVERIFY(till->searchField()->text().isEmpty()); // the code went to the cart, not the search
        QCOMPARE(till->cartRows().size(), 1);
        // Paid follows the amount due while the cashier has typed nothing, so one tea already
        // shows 12.50.
        QCOMPARE(till->footer()->paidField()->value(), 12.5);

        // Noted before the payment, so jobs left in the queue by earlier runs are not taken for
        // this receipt.
        const int before = TestPrinter::lastJobId();
        QPushButton *cash = till->footer()->payButton("cash");
        QVERIFY(cash && cash->isEnabled());
        cash->click();
        QTRY_VERIFY(till->till().cart().isEmpty());
        QVERIFY(f.toasted("Success Proccess"));

        // Exactly one sale with one item, and one outgoing movement of one unit: a payment handled
        // twice would show up in these counts.
        const SqlRows sales = QueryBuilder::table("sales").get();
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first().toDouble("grand_total"), 12.5);
        QCOMPARE(sales.first().text("payment_method"), QString("cash"));
        QCOMPARE(QueryBuilder::table("sale_items").where("sale_id", sales.first().value("id")).count(), qint64(1));
        const SqlRows out = QueryBuilder::table("stock_movements").where("type", "out").get();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().toDouble("quantity"), 1.0);
        // The shift is loaded again after the sale. Paid in cash, the 12.50 has to appear both in
        // the total and in the cash part.
        const SqlRow shift = *shifts.loadActiveShift();
        QCOMPARE(shift.toDouble("total_sales"), 12.5);
        QCOMPARE(shift.toDouble("cash_sales_total"), 12.5);
        // The grid shows the stock after the sale.
        QCOMPARE(f.session->store<TillProductStore>().product(tea)->stockQuantity, 7.0);

        // The receipt is started from the event loop after checkout returned.
        QTRY_VERIFY_WITH_TIMEOUT(TestPrinter::lastJobId() > before, 20000);
        const QStringList jobs = TestPrinter::jobFilesAfter(before, 1, 20000);
        QCOMPARE(jobs.size(), 1);
        // On the shop's 58 mm roll, where the item's name wraps under its figures.
        const QString receipt = TestPrinter::text(jobs.first());
        QVERIFY2(receipt.contains("Green") && receipt.contains("tea") && receipt.contains("12.50"), qPrintable(receipt));
        // Sizes are in points, 72 to the inch: 58 mm / 25.4 * 72 is about 164.4, with half a point
        // allowed for rounding. A height under 700 points, about 247 mm, shows that the page ends
        // with the receipt.
        const QList<QSizeF> paper = TestPrinter::pageSizesPt(jobs.first());
        QCOMPARE(paper.size(), 1);
        QVERIFY(qAbs(paper.first().width() - 58 / 25.4 * 72) <= 0.5 && paper.first().height() < 700);
        // Gives a second job time to appear. The last call then asks for two files within 500 ms
        // and must still come back with one.
        QTest::qWait(300);
        QCOMPARE(TestPrinter::jobFilesAfter(before, 2, 500).size(), 1); // one receipt, no more
    }

    void gridColumnsFromStoredText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("columns");
        QTest::newRow("7 is clamped") << "7" << 4;
        QTest::newRow("text gives the default") << "abc" << 2;
        QTest::newRow("1 is raised") << "1" << 2;
        QTest::newRow("3 stays") << "3" << 3;
    }

    // The preference is stored as text, so the till has to parse it and then keep it between 2 and
    // 4: "7" comes down to 4, "1" goes up to 2, and text that is no number falls back to 2.
    void gridColumnsFromStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(int, columns);
        TillScreenFixture f;
        // Stored before the till opens, because the grid takes its column count from the
        // preference when the page is built.
        LocalStorage::shared().setItem(TillLayoutPrefs::GRID_COLS, stored);
        TillPage *till = f.openTill();
        QVERIFY(till);
        QCOMPARE(till->grid()->columns(), columns);
    }

    // The model shows 60 tiles and adds the next page when the view reaches its end, so 130
    // matches appear as 60, 120 and 130.
    void gridPagesInSixtyAtATime()
    {
        TillScreenFixture f;
        QList<SqlRecord> rows;
        // The number is padded to three digits, from "Item 000" to "Item 129". That makes the
        // later search "item 0" match exactly the hundred names from 000 to 099.
        for (int i = 0; i < 130; ++i)
            rows.append({{"name", QString("Item %1").arg(i, 3, 10, QChar('0'))}, {"sale_price", 1}, {"allow_stock", 0}, {"is_active", 1}});
        QueryBuilder::table("products").pulckInsert(rows);
        // A product the search must leave out; without it, 130 matches would not prove that the
        // filter works.
        f.addProduct("Zz other", 2, {}, -1);
        TillPage *till = f.openTill();
        QVERIFY(till);
        f.session->store<TillProductStore>().setSearch("item");
        ProductGrid *grid = till->grid();
        QCOMPARE(f.session->store<TillProductStore>().filtered().size(), 130);
        QTRY_COMPARE(grid->tiles()->rowCount(), 60);
        QScrollBar *bar = grid->verticalScrollBar();
        // Moving the bar to its end asks for more tiles. The maximum grows with each page, so it
        // is read again for the second jump.
        bar->setValue(bar->maximum());
        QTRY_COMPARE(grid->tiles()->rowCount(), 120);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(grid->tiles()->rowCount(), 130);
        // A new search goes back to the first page.
        f.session->store<TillProductStore>().setSearch("item 0"); // 100 matches
        // Checked without a wait: the new search has to reset the page and the scroll position at
        // once. If the old page count stayed, all 100 matches would show.
        QCOMPARE(grid->tiles()->rowCount(), 60);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
    }

    // A product with a stock of 0 is left out of the grid, but its code is still known: the scan
    // is answered with "Out of stock" and adds nothing. Variants get no tile of their own and are
    // found through their parent.
    void outOfStockIsHiddenButAnsweredOnScan()
    {
        TillScreenFixture f;
        f.addProduct("Sold out soap", 4, "1112223334445", 0);
        f.addProduct("Shampoo", 9, "1112223334446", 3);
        // The parent carries no price to sell at; the red variant is linked to it by id and brings
        // its own price, stock and SKU.
        const qint64 shirt = f.addProduct("Shirt", 0, {}, -1, "SHIRT", "variation");
        f.addProduct("Shirt - Red", 30, {}, 2, "SHIRT-RED-L", "single", shirt);
        TillPage *till = f.openTill();
        QVERIFY(till);
        TillProductStore &store = f.session->store<TillProductStore>();
        QStringList names;
        // filtered() holds positions in products(), not the products themselves, so each name is
        // looked up through its index.
        for (int index : store.filtered())
            names.append(store.products().at(index).name);
        QCOMPARE(names, QStringList({"Shampoo", "Shirt"}));

        QTest::keyClicks(till->searchField(), "1112223334445");
        QTest::keyClick(till->searchField(), Qt::Key_Return);
        QVERIFY(till->till().cart().isEmpty());
        QVERIFY(f.toasted("Out of stock"));

        // A variant's SKU finds its parent's tile.
        store.setSearch("shirt-red");
        // The search is in lower case and shorter than the SKU, so the match ignores case and
        // accepts part of the code. The one result is the shirt and not its variant.
        QCOMPARE(store.filtered().size(), 1);
        QCOMPARE(store.products().at(store.filtered().first()).id, shirt);
    }

    // While untouched, the paid amount follows the total. A typed amount is kept as lines are
    // added, and clearing the cart drops it, so one customer's money does not carry over to the
    // next sale.
    void typedPaidAmountStaysUntilTheCartEmpties()
    {
        TillScreenFixture f;
        const qint64 pen = f.addProduct("Pen", 5, "900000001", 20);
        TillPage *till = f.openTill();
        QVERIFY(till);
        TillSession &session = till->till();
        QVERIFY(session.addProduct(pen));
        QCOMPARE(session.cart().pos().paidAmount.toDouble(), 5.0);
        // Set through the field as a cashier would do it; the second pen raises the total to 10
        // and the 50 stays.
        till->footer()->paidField()->setValue(50);
        QVERIFY(session.addProduct(pen));
        QCOMPARE(session.cart().pos().paidAmount.toDouble(), 50.0);
        session.clearCart();
        QVERIFY(session.addProduct(pen));
        QCOMPARE(session.cart().pos().paidAmount.toDouble(), 5.0);
        // Switching the discount kind sets the discount to 0.
        session.setDiscount(2);
        // Left standing, the 2 would turn from an amount of 2.00 into 2 percent without the
        // cashier noticing.
        session.setDiscountType("percent");
        QCOMPARE(session.cart().pos().discount.toDouble(), 0.0);
    }

    // What the cashier typed last counts, whichever key or button takes the payment: the
    // money fields learn a typed value only when it is committed.
    void typedAmountReachesTheSale_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("discount");
        // The sale is 45 and 20 is typed as paid, so the store must hold 20 whichever trigger is
        // used; 45 would mean that the typed value was lost.
        for (const QString trigger : {"F9", "F10", "F11", "button"})
            QTest::addRow("paid %s", qPrintable(trigger)) << "paid" << "20" << trigger << 20.0 << 0.0;
        // A discount of 5 leaves 40 due. The paid amount follows the total, so 40 is stored as
        // paid, except for the deferred sale, which stores 0.
        for (const QString trigger : {"F9", "F10", "F11", "button", "Ctrl+D"})
            QTest::addRow("discount %s", qPrintable(trigger)) << "discount" << "5" << trigger << (trigger == "Ctrl+D" ? 0.0 : 40.0) << 5.0;
        // A deferred sale stores nothing paid whatever was typed.
        QTest::newRow("paid Ctrl+D") << "paid" << "20" << "Ctrl+D" << 0.0 << 0.0;
    }

    // Types into the paid or the discount field, triggers the payment while the field still has
    // the focus, and reads the stored sale. Nothing in between commits the text, so the payment
    // itself has to collect it first.
    void typedAmountReachesTheSale()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, trigger);
        QFETCH(double, paid);
        QFETCH(double, discount);
        TillScreenFixture f;
        SettingStore &settings = f.session->settings();
        for (const char *key : {"allow_payment_card", "allow_payment_transfer", "allow_payment_deferred"})
            settings.set(key, true);
        const qint64 rice = f.addProduct("Rice", 45, "900000045", 20);
        // A customer is needed for the rows with Ctrl+D, since a deferred sale without one is
        // rejected.
        const qint64 customer =
            QueryBuilder::table("contacts").insert({{"type", "customer"}, {"name", "Hala"}, {"contact_number", 1}}).lastInsertId;
        TillPage *till = f.openTill();
        QVERIFY(till);
        TillSession &session = till->till();
        QVERIFY(session.addProduct(rice));
        session.setCustomer(customer);
        QApplication::processEvents();
        QDoubleSpinBox *box = field == "paid" ? till->footer()->paidField() : till->footer()->discountField();
        // Without an active window Qt would not give the field the focus, and the uncommitted text
        // could not be tested.
        f.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // The field selects its whole text as it takes the focus; the cashier types over it.
        QApplication::processEvents();
        // Selected again after the events have run, so the typed text replaces the old amount
        // instead of being inserted into it.
        box->selectAll();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed); // shown, but not yet the cart's
        // click() called from code does not move the focus as a real press may do, so the field
        // gets no focus change that would commit its text.
        if (trigger == "button") {
            till->footer()->payButton("cash")->click();
        } else {
            // Splits a text such as "Ctrl+D" into its key and its modifiers. The key is sent to
            // the field, so the shortcut has to work from inside a number box.
            const QKeySequence sequence(trigger);
            QTest::keyClick(box, Qt::Key(sequence[0].key()), sequence[0].keyboardModifiers());
        }
        QTRY_VERIFY(session.cart().isEmpty());
        const SqlRows sales = QueryBuilder::table("sales").get();
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first().toDouble("paid_amount"), paid);
        QCOMPARE(sales.first().toDouble("discount"), discount);
        // 45 without a discount and 40 with one. This catches a discount that was stored but not
        // taken off the total.
        QCOMPARE(sales.first().toDouble("grand_total"), 45.0 - discount);
    }

    void cartListOverlapBounds_data()
    {
        QTest::addColumn<int>("body");
        QTest::addColumn<int>("footer");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("listHeight");
        // With nothing dragged, the list gets what the footer leaves: 600 - 400 = 200. The row
        // after it adds its 150 to that and gives 350.
        QTest::newRow("no overlap ends at the footer") << 600 << 400 << 0 << 200;
        QTest::newRow("inside the footer") << 600 << 400 << 150 << 350;
        // However far the wish goes, 24 px of the footer stay uncovered: 600 - 24 = 576.
        QTest::newRow("the footer's last 24 px stay") << 600 << 400 << 9999 << 576;
        QTest::newRow("negative is none") << 600 << 400 << -30 << 200;
        // The footer leaves just 20 px here, so the minimum height of 80 takes over.
        QTest::newRow("a tall footer leaves the list 80 px") << 300 << 280 << 0 << 80;
        // 100 - 120 is negative, so the list gets its 80 px minimum, and the wanted 50 is ignored
        // because there is no room left to drag into.
        QTest::newRow("no room to drag") << 100 << 120 << 50 << 80;
    }

    // Pure arithmetic without a window: listHeight takes the wanted overlap, limits it at both
    // ends and adds it to the undragged height. The dragging test below checks the same rules on
    // real widgets.
    void cartListOverlapBounds()
    {
        QFETCH(int, body);
        QFETCH(int, footer);
        QFETCH(int, wanted);
        QFETCH(int, listHeight);
        QCOMPARE(CartListOverlap(body, footer).listHeight(wanted), listHeight);
    }

    // Drags the list's edge over the footer and back, and checks the height together with the
    // stored preference after each step. It then changes to three panels and back, where the
    // overlap has no meaning.
    void cartListDragsOverTheFooter()
    {
        TillScreenFixture f;
        LocalStorage &storage = LocalStorage::shared();
        // Stored before the page is built, so the list must open 40 px over the footer without any
        // drag.
        storage.setItem(TillLayoutPrefs::CART_LIST_OVERLAP, "40");
        QList<qint64> lines;
        for (int i = 0; i < 8; ++i)
            lines.append(f.addProduct(QString("Line %1").arg(i), 4 + i, {}, -1));
        TillPage *till = f.openTill();
        QVERIFY(till);
        QApplication::processEvents();
        CartBody *body = till->cartBody();
        QCOMPARE(body->mode(), CartBody::Mode::Overlay);
        QVERIFY(body->handle()->isVisible());
        // Computed from the real heights of this window, so the expected values do not depend on
        // fonts or on the footer's length.
        const CartListOverlap bounds(body->height(), till->footer()->height());
        QVERIFY(bounds.maxOverlap() > 100); // the test's drags fit in
        QCOMPARE(body->list()->height(), bounds.base() + 40);
        QCOMPARE(till->footer()->geometry().bottom(), body->rect().bottom()); // the footer keeps its place

        // The drag adds to the overlap that is already there: 40 + 30 = 70.
        dragHandle(body->handle(), 30);
        QCOMPARE(body->list()->height(), bounds.base() + 70);
        for (qint64 id : lines)
            QVERIFY(till->till().addProduct(id));
        // Rows are laid out after they are added; waiting until the last one has its full height
        // keeps squeezed rows out of the screenshot.
        QTRY_VERIFY(till->cartRows().last()->height() >= till->cartRows().last()->minimumSizeHint().height());
        QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "till-cart-over-footer-en"));
        QCOMPARE(storage.getItem(TillLayoutPrefs::CART_LIST_OVERLAP), QString("70"));
        // Dragged up past the footer's top: the list ends where the footer begins.
        dragHandle(body->handle(), -500);
        QCOMPARE(body->list()->height(), bounds.base());
        // The pointer goes far past the window, but what is stored is the limited overlap and not
        // the distance dragged. Otherwise the next drag would start from a value the list cannot
        // show.
        dragHandle(body->handle(), 5000);
        QCOMPARE(body->list()->height(), bounds.base() + bounds.maxOverlap());
        QCOMPARE(storage.getItem(TillLayoutPrefs::CART_LIST_OVERLAP), QString::number(bounds.maxOverlap()));

        QTest::mouseDClick(body->handle(), Qt::LeftButton);
        QCOMPARE(body->list()->height(), bounds.base());
        // A double click removes the stored value instead of writing a zero, so the list is back
        // at its default.
        QVERIFY(storage.getItem(TillLayoutPrefs::CART_LIST_OVERLAP).isNull());

        // Three panels give the footer a column of its own: nothing to drag over.
        storage.setItem(TillLayoutPrefs::CART_LIST_OVERLAP, "60");
        till->setLayoutMode("3");
        QApplication::processEvents();
        QVERIFY(!body->holdsFooter());
        QVERIFY(!body->handle()->isVisible());
        QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "till-three-panels-en"));
        // The preference still says 60; shownOverlap tells what is in effect, which is nothing
        // while the footer stands in its own column.
        QCOMPARE(body->shownOverlap(), 0);
        till->setLayoutMode("2");
        QApplication::processEvents();
        QVERIFY(body->holdsFooter());
        // Qt hides a widget when it gets a new parent, so the footer has to be shown again after
        // each move between its two places.
        QVERIFY(till->footer()->isVisible());
        QVERIFY(body->handle()->isVisible());
    }

    // On a phone the grid stands above the cart and the page scrolls, so a floating button leads
    // to the payment keys. The test takes it through its states: empty cart, filled cart, keys in
    // view, scrolled back, cart cleared, and window widened.
    void smallScreenStacksAndFloatsPay()
    {
        TillScreenFixture f;
        // Written to the small screens' own key. The 5 must come out as 2 columns, which also
        // shows that small screens have a lower limit than the 4 of wide ones.
        LocalStorage::shared().setItem(TillLayoutPrefs::GRID_COLS_MOBILE, "5");
        QList<qint64> ids;
        for (int i = 0; i < 4; ++i)
            ids.append(f.addProduct(QString("Item %1").arg(i), 2.5 + i, QString("88800%1").arg(i), 20));
        TillPage *till = f.openTill(kPhone);
        QVERIFY(till);
        QApplication::processEvents();
        QVERIFY(till->isSmallScreen());
        QCOMPARE(till->grid()->columns(), 2); // the small screens' own preference, clamped
        QWidget *window = f.view.get();
        QVERIFY(till->grid()->mapTo(window, QPoint()).y() < till->footer()->mapTo(window, QPoint()).y());
        QVERIFY(!till->cartBody()->handle()->isVisible());
        QCOMPARE(till->footer()->payButton("cash")->text(), QString("Cash")); // no keyboard, no key names
        FloatingPayButton *pay = till->floatingPay();
        QVERIFY(pay);
        QVERIFY(!pay->isVisible()); // an empty cart has nothing to pay

        for (qint64 id : ids)
            QVERIFY(till->till().addProduct(id));
        QTRY_VERIFY(pay->isVisible());
        QVERIFY(!till->paymentInView());
        // Where the page scrolls, the cart list is as tall as its lines.
        QTRY_VERIFY(till->cartBody()->list()->height() >= till->cartBody()->list()->minimumSizeHint().height());
        QVERIFY(till->cartRows().last()->isVisible());
        // The four items cost 2.50, 3.50, 4.50 and 5.50, so the button has to show a total due of
        // 16.00 in the till's money format.
        QVERIFY(pay->text().contains(formatMoney(till->till().cart().totalDue())));
        QVERIFY(Screenshots::save(Screenshots::grab(window), "till-phone-floating-pay-en"));
        // Centred, with 4rem free on each side, above the bottom bar when there is one.
        QWidget *frame = pay->parentWidget();
        QCOMPARE(pay->x(), FloatingPayButton::SIDE_GAP);
        // QRect::right() is the last pixel inside the rectangle, x + width - 1, so one more is
        // taken off to get the true gap. The bottom edge below is handled the same way.
        QCOMPARE(frame->width() - pay->geometry().right() - 1, FloatingPayButton::SIDE_GAP);
        // The button's parent is the layout, which knows how much of its lower edge a bottom bar
        // covers. Without a bar the inset is 0 and the plain edge gap applies.
        const int inset = qobject_cast<DashboardLayout *>(frame)->bottomInset();
        QCOMPARE(frame->height() - pay->geometry().bottom() - 1,
                 inset > 0 ? inset + FloatingPayButton::BAR_GAP : FloatingPayButton::EDGE_GAP);

        // The floating button does not pay. It scrolls the page to the payment keys and then
        // hides, because they are in view; the cart stays as it was.
        pay->click();
        QTRY_VERIFY(till->paymentInView());
        QVERIFY(!pay->isVisible());
        QScrollBar *page = qobject_cast<DashboardLayout *>(frame)->scrollArea()->verticalScrollBar();
        // Scrolled back to the top, the keys are out of view again and the button has to return.
        page->setValue(0);
        QTRY_VERIFY(pay->isVisible());
        till->till().clearCart();
        QVERIFY(!pay->isVisible());

        // Widened, the till fits the window and the payment keys are always in it.
        QVERIFY(till->till().addProduct(ids.first()));
        // The button has to be showing before the window is widened, otherwise its absence
        // afterwards would prove nothing.
        page->setValue(0);
        QTRY_VERIFY(pay->isVisible());
        window->resize(1366, 768);
        QTRY_VERIFY(!till->isSmallScreen());
        QVERIFY(!pay->isVisible());
        QCOMPARE(till->grid()->columns(), 2); // the wide screens' own preference
        QCOMPARE(till->footer()->payButton("cash")->text(), QString("Cash  ·  F9"));
        QVERIFY(till->cartBody()->handle()->isVisible());
    }

    // Feeds codes straight into the scan session behind the camera overlay, so no camera is
    // needed. It covers a known product, an unknown code and a product with variants, and where
    // the till gives its answer in each case.
    void cameraScansReachTheCart()
    {
        TillScreenFixture f;
        const qint64 milk = f.addProduct("Fresh milk", 6, "6281007", 10);
        // The parent has a barcode of its own but cannot be sold as such, so scanning it has to
        // lead to a choice.
        const qint64 shirt = f.addProduct("Shirt", 0, "6281099", -1, {}, "variation");
        f.addProduct("Shirt - Red", 30, {}, 2, "SHIRT-RED", "single", shirt);
        TillPage *till = f.openTill(kPhone);
        QVERIFY(till);
        BarcodeScanButton *camera = till->cameraButton();
        QVERIFY(camera->isVisible());
        camera->open();
        QVERIFY(camera->isOpen());
        ScanSession *scanner = camera->overlay()->session();
        // The session stays open from one code to the next, so several products can be scanned in
        // a row.
        QVERIFY(scanner->isContinuous());

        till->searchField()->setText("milk");
        scanner->decoded("6281007", 1000);
        QCOMPARE(till->till().cart().lines().size(), 1);
        QCOMPARE(till->till().cart().lines().first().productId, milk);
        // results() keeps the newest answer first, so first() is the code just decoded.
        QVERIFY(scanner->results().first().ok);
        QCOMPARE(scanner->results().first().message, QString("Fresh milk"));
        QVERIFY(till->searchField()->text().isEmpty()); // a found code ends the search
        // An unknown code is answered in the scanner's list, not by a toast under it.
        scanner->decoded("0000000", 2000);
        QVERIFY(!scanner->results().first().ok);
        QCOMPARE(scanner->results().first().message, QString("No product matches \"0000000\""));
        // No toast at all up to this point, neither for the milk nor for the unknown code.
        QVERIFY(f.shown.isEmpty());
        // A variation parent closes the camera and asks for the variant.
        scanner->decoded("6281099", 3000);
        QVERIFY(!camera->isOpen());
        QVERIFY(till->findChild<ModernVariantPicker *>());
        // Still just the milk: the parent itself must not become a line while the variant is being
        // chosen.
        QCOMPARE(till->till().cart().lines().size(), 1);
        // Closed, the till's toasts speak again.
        QVERIFY(!till->handleScan("0000000").ok);
        QVERIFY(f.toasted("Not Found"));

        // Wide screens have no camera trigger.
        f.view->resize(1366, 768);
        QTRY_VERIFY(!camera->isVisible());
    }

    void newProductFromTheSearch_data()
    {
        QTest::addColumn<double>("openingStock");
        QTest::addColumn<bool>("added");
        QTest::newRow("with stock it goes to the cart") << 5.0 << true;
        QTest::newRow("kept in stock with none: not at this till") << 0.0 << false;
    }

    // Creates a product from a search that found nothing and watches what follows. In both rows
    // the product is saved and the search cleared, but it becomes a cart line only when there is
    // stock to sell.
    void newProductFromTheSearch()
    {
        QFETCH(double, openingStock);
        QFETCH(bool, added);
        TillScreenFixture f;
        f.session->settings().set("allow_pos_create_product", true);
        // One product is needed so that the grid has something to show and the offer to create one
        // stays hidden at first.
        f.addProduct("Green tea", 3, "777001", 10);
        TillPage *till = f.openTill();
        QVERIFY(till);
        QPushButton *offer = till->addProductButton();
        QVERIFY(!offer->isVisible()); // the grid is not empty
        // Typed with spaces around it; the button's text and the form's name field must both have
        // them removed.
        till->searchField()->setText("  Lemon cake ");
        QVERIFY(offer->isVisible());
        QCOMPARE(offer->text(), QString("Add \"Lemon cake\" as a new product"));
        // Waits until the layout has given the button the width its text needs, so the name is not
        // cut off.
        QTRY_VERIFY(offer->width() >= offer->sizeHint().width());
        if (added)
            QVERIFY(Screenshots::save(Screenshots::grab(till->grid()->parentWidget()), "till-add-new-product-en"));

        offer->click();
        auto *form = till->findChild<ProductFormDialog *>();
        QVERIFY(form);
        QVERIFY(form->isCreating());
        QCOMPARE(form->field("name")->value().toString(), QString("Lemon cake"));
        form->field("sale_price")->setValue(8.5);
        form->field("opening_stock")->setValue(openingStock);
        form->submit();
        QTRY_VERIFY(till->searchField()->text().isEmpty());
        // The saved product is looked up again to be sold. With an opening stock of 0 it cannot
        // be, so the cart stays empty and the "Not Found" toast checked below appears instead.
        QTRY_COMPARE(till->till().cart().lines().size(), added ? 1 : 0);
        if (added)
            QCOMPARE(till->till().cart().lines().first().productName, QString("Lemon cake"));
        QCOMPARE(f.toasted("Not Found"), !added);
        QCOMPARE(QueryBuilder::table("products").where("name", "Lemon cake").count(), qint64(1));
    }

    void newProductNeedsTheSettingAndTheRight_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("offered");
        QTest::newRow("setting off") << false << QStringList{"pos.use", "products.create"} << false;
        QTest::newRow("no right to create products") << true << QStringList{"pos.use"} << false;
        QTest::newRow("both") << true << QStringList{"pos.use", "products.create"} << true;
    }

    // The offer needs the shop's setting and the cashier's permission at once; two rows lack one
    // of them each, and the last has both.
    void newProductNeedsTheSettingAndTheRight()
    {
        QFETCH(bool, setting);
        QFETCH(QStringList, permissions);
        QFETCH(bool, offered);
        TillScreenFixture f;
        f.session->settings().set("allow_pos_create_product", setting);
        // The user already signed in is logged out first, so the check runs with the rights of the
        // new role alone.
        f.session->auth().logout();
        f.addUser("cashier", "secret1", false, f.addRole("Cashier", permissions));
        // The cashier logs in before the page is opened, so the till is built for that user.
        f.session->auth().login("cashier", "secret1");
        TillPage *till = f.openTill();
        QVERIFY(till);
        till->searchField()->setText("Lemon cake");
        QCOMPARE(till->addProductButton()->isVisible(), offered);
    }

    // Changes the panels and the window's width back and forth. Three panels on a wide window and
    // the phone show cards, and two panels show the table; existing rows have to follow each
    // change as well as new ones.
    void cartLinesFollowTheLayout()
    {
        TillScreenFixture f;
        const qint64 tea = f.addProduct("Green tea", 12.5, "900001", 20);
        const qint64 milk = f.addProduct("Fresh milk", 6, "900002", 20);
        TillPage *till = f.openTill(QSize(1366, 768));
        QVERIFY(till);
        QVERIFY(till->till().addProduct(tea));
        QVERIFY(till->till().addProduct(milk));
        QApplication::processEvents();
        // Checks three signs together: what the till reports, what each row uses, and whether the
        // column heads are visible.
        const auto check = [till](bool cards) {
            QCOMPARE(till->cardLines(), cards);
            QVERIFY(allRowsAre(till, cards ? CartLineRow::Arrangement::Card : CartLineRow::Arrangement::Table));
            // The column heads "#", "Item", "Quantity", "Total" belong to the table.
            QCOMPARE(till->cartHead()->isVisible(), !cards);
        };
        check(false);
        till->setLayoutMode("3");
        check(true);
        // Below 1,280 px three-panel mode lays out as two panels: a table again.
        f.view->resize(1200, 800);
        QTRY_VERIFY(!till->isWideScreen());
        // The chosen mode is still three panels, and the narrower width alone turns it back into a
        // table. Once widened, cards return without setting the mode again.
        check(false);
        QVERIFY(till->cartBody()->holdsFooter());
        f.view->resize(1366, 768);
        QTRY_VERIFY(till->isWideScreen());
        check(true);
        QVERIFY(!till->cartBody()->holdsFooter());
        // A line added while cards show is a card; the text is the same in both.
        const QString name = till->cartRows().first()->nameButton()->accessibleName();
        QVERIFY(till->till().addProduct(tea));
        check(true);
        till->setLayoutMode("2");
        check(false);
        // The accessible name is compared and not the visible text, which a row may shorten to fit
        // its width.
        QCOMPARE(till->cartRows().first()->nameButton()->accessibleName(), name);
        // The mode is now two panels, which means a table on a wide window; the phone's width
        // overrides it and gives cards.
        f.view->resize(kPhone);
        QTRY_VERIFY(till->isSmallScreen());
        check(true);
    }

    // A line's hint button opens a panel with what is missing for its offers. Juice belongs to two
    // offers and so gets two texts, while milk belongs to none and gets no button.
    void offerHintsOfALine()
    {
        TillScreenFixture f;
        const qint64 juice = f.addProduct("Orange juice", 7.25, "900001", 20);
        const qint64 cake = f.addProduct("Lemon cake", 9, "900002", 20);
        const qint64 milk = f.addProduct("Fresh milk", 6, "900003", 20);
        addOffer({{"name", "Buy 2 get 1"}, {"offer_type", "buy_x_get_y"}, {"buy_quantity", 2}, {"get_quantity", 1}}, {juice});
        // Juice and cake cost 7.25 + 9 = 16.25 apart and 14 together, so the bundle is worth
        // suggesting while the cake is missing.
        addOffer({{"name", "Breakfast"}, {"offer_type", "bundle_price"}, {"bundle_price", 14}}, {juice, cake});
        TillPage *till = f.openTill();
        QVERIFY(till);
        QVERIFY(till->till().addProduct(juice));
        QVERIFY(till->till().addProduct(milk));
        CartLineRow *juiceRow = till->cartRows().at(0);
        QVERIFY(juiceRow->hintButton()->isVisible());
        QVERIFY(!till->cartRows().at(1)->hintButton()->isVisible()); // no offer, no hint
        // Opens the panel, collects its label texts and removes it again. If no panel shows, the
        // list comes back empty, so the comparison fails instead of using a null pointer.
        const auto panelTexts = [juiceRow](const char *shot) {
            juiceRow->hintButton()->click();
            auto *panel = juiceRow->findChild<Popover *>();
            QStringList texts;
            if (!panel || !panel->isVisible())
                return texts;
            for (QLabel *label : panel->findChildren<QLabel *>())
                texts.append(label->text());
            if (shot)
                Screenshots::save(Screenshots::grab(panel), shot);
            // Deleted at once rather than closed, so that the next call cannot find this panel
            // with its old texts.
            delete panel;
            return texts;
        };
        const QString bundle = "Add Lemon cake to complete the bundle for " + formatMoney(14);
        const QStringList texts = panelTexts("till-offer-hint-panel-en");
        // With one juice in the cart, two more are needed: buying two earns the third for free.
        QCOMPARE(texts, QStringList({"Add 2 more Orange juice to get 1 free", bundle}));
        // The footer keeps only the hints of products that are not in the cart.
        for (QLabel *label : till->footer()->findChildren<QLabel *>())
            QVERIFY(!label->isVisible() || !texts.contains(label->text()));

        // Earned, the free unit leaves only the bundle to suggest.
        till->till().setQuantity(0, 3);
        QVERIFY(till->till().cart().lines().at(0).offerDiscount > 0);
        // Three units hold the two bought and the one free, so that hint is gone; the cake is
        // still missing, so the bundle's stays.
        QCOMPARE(panelTexts(nullptr), QStringList({bundle}));
    }

    void belowCostMark_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("allowStock");
        QTest::addColumn<bool>("marked");
        QTest::newRow("below the stock cost") << 4.0 << true << true;
        // A price equal to the cost is not marked; only a real loss is.
        QTest::newRow("at the stock cost") << 6.0 << true << false;
        QTest::newRow("above it") << 9.0 << true << false;
        QTest::newRow("stock off: no costs") << 4.0 << false << false;
    }

    // The one stock movement brings ten units at 6, and the price changes from row to row. With
    // stock switched off there is no cost to compare with, so even a price of 4 stays unmarked.
    void belowCostMark()
    {
        QFETCH(double, price);
        QFETCH(bool, allowStock);
        QFETCH(bool, marked);
        TillScreenFixture f;
        f.session->settings().set("allow_stock", allowStock);
        const qint64 salt = f.addProduct("Sea salt", price, "900001", 0);
        stockIn(salt, 10, 6);
        TillPage *till = f.openTill();
        QVERIFY(till);
        QVERIFY(till->till().addProduct(salt));
        till->till().setQuantity(0, 2);
        QLabel *mark = till->cartRows().first()->belowCostMark();
        QCOMPARE(mark->isVisible(), marked);
        // The tooltip names the cost of the whole line and not of one unit: 2 * 6 = 12.
        if (marked)
            QCOMPARE(mark->toolTip(), "The price is below what this stock cost. Total cost: " + formatMoney(12));
    }

    // Reads each kind of mark from the full cart: pictures, offer, modifier, below-cost sign,
    // wholesale price, hint, plan and pack unit. The row numbers are those ringUp gives.
    void linePicturesAndMarks()
    {
        TillScreenFixture f;
        FullShop shop(f, false);
        TillPage *till = f.openTill();
        QVERIFY(till);
        shop.ringUp(till);
        const QList<CartLineRow *> rows = till->cartRows();
        // Pictures are decoded off the GUI thread and then shown; the others show their kind.
        QTRY_VERIFY(rows.at(0)->showsPicture());
        QVERIFY(rows.at(1)->showsPicture());
        QVERIFY(!rows.at(2)->showsPicture());
        // The burger has no picture of its own, but its label is not blank: it holds the icon of
        // its kind.
        QVERIFY(!rows.at(2)->pictureLabel()->pixmap().isNull());
        QTRY_VERIFY(rows.at(7)->showsPicture()); // the carton shows its product's picture

        const Cart &cart = till->till().cart();
        // Reads the label anew on each call, so the last check of the test sees the text after the
        // plans were switched off.
        const auto details = [&rows](int i) { return rows.at(i)->details()->text(); };
        QCOMPARE(rows.at(1)->nameButton()->accessibleName(), QString("Arabic coffee - Ten off"));
        // The minus here is the typographic sign and not a hyphen; the row's text has to use the
        // same character to match.
        QVERIFY(details(1).contains("Ten off − " + formatMoney(cart.lines().at(1).offerDiscount)));
        QVERIFY(details(2).contains("Extra cheese"));
        QVERIFY(rows.at(3)->belowCostMark()->isVisible());
        // Dates are charged at 39 instead of 45, and the mark says why. Tea has no wholesale
        // price, so its line shows no mark although the customer is the same.
        QCOMPARE(rows.at(4)->priceMark()->text(), QString("Wholesale"));
        QCOMPARE(rows.at(4)->priceMark()->toolTip(), QString("Priced at the wholesale price"));
        QVERIFY(!rows.at(0)->priceMark()->isVisible());
        QVERIFY(rows.at(5)->hintButton()->isVisible());
        // Taken from the cart's own calculation and required to be above 0, so the texts below are
        // compared with a real amount.
        const auto interest = cart.lineInstallmentAmounts(cart.lines().at(6))->interestAmount;
        QVERIFY(interest > 0);
        QVERIFY(details(6).contains("Three months · 3 payments · + " + formatMoney(interest)));
        QVERIFY(details(7).contains("Carton ×12"));
        // The line total carries the plan's interest.
        QVERIFY(rows.at(6)->totalLabel()->text().endsWith(formatMoney(cart.lines().at(6).goodsTotal() + interest)));
        // Plans switched off: the plan is not shown on the line.
        f.session->settings().set("allow_installment_plans", false);
        // The rows are refreshed by the session, so it is told of an edit after the setting has
        // changed.
        till->till().cartEdited();
        QVERIFY(!details(6).contains("Three months"));
    }

    // In three panels the footer has a scrolling column of its own. With many switches on it is
    // taller than the window, so the test checks that it keeps its full height, fits the column's
    // width, and that the cash key can be scrolled into view.
    void footerColumnScrollsToThePaymentKeys()
    {
        TillScreenFixture f;
        SettingStore &settings = f.session->settings();
        for (const char *key : {"allow_tables", "allow_delivery", "allow_marketers", "allow_edit_invoice_date", "allow_payment_deferred",
                                "allow_payment_card", "allow_payment_transfer"})
            settings.set(key, true);
        FullShop shop(f, false);
        // The threshold of 5000 lies far above this cart of roughly 1,800, so the offer stays
        // unearned. It is linked to no product, since it looks at the whole sale.
        addOffer({{"name", "Spend 500"}, {"offer_type", "spend_x_get_discount"}, {"min_amount", 5000}, {"discount_kind", "percentage"},
                  {"value", 5}},
                 {});
        // Stored before opening, so the till starts in three panels instead of being switched to
        // them.
        LocalStorage::shared().setItem(TillLayoutPrefs::LAYOUT_MODE, "3");
        TillPage *till = f.openTill(QSize(1366, 768));
        QVERIFY(till);
        shop.ringUp(till);
        QApplication::processEvents();
        QScrollArea *column = till->footerScroll();
        QVERIFY(column->isAncestorOf(till->footer()));
        QWidget *window = f.view.get();
        // The till fits the window; the footer is longer than its column, which scrolls.
        QVERIFY(column->mapTo(window, QPoint(0, column->height())).y() <= window->height());
        QTRY_VERIFY(column->verticalScrollBar()->maximum() > 0);
        QVERIFY(!column->horizontalScrollBar()->isVisible());
        // As wide as the viewport and no wider, which is why no horizontal bar is needed.
        QCOMPARE(till->footer()->width(), column->viewport()->width());
        QTRY_VERIFY(till->footer()->height() >= till->footer()->sizeHint().height()); // nothing squeezed
        QPushButton *cash = till->footer()->payButton("cash");
        // With margins of 0 the column scrolls just far enough to show the key, so the containment
        // check below has no slack to hide behind.
        column->ensureWidgetVisible(cash, 0, 0);
        const QRect key(cash->mapTo(column->viewport(), QPoint(0, 0)), cash->size());
        QVERIFY(column->viewport()->rect().contains(key));
        QVERIFY(Screenshots::save(Screenshots::grab(window), "till-three-panels-footer-scrolled-en"));

        // Two panels: the footer goes back under the cart list.
        till->setLayoutMode("2");
        // The same footer widget moves back into the cart's body, so it must have left the column
        // and be visible in its new place.
        QVERIFY(till->cartBody()->holdsFooter());
        QVERIFY(!column->isAncestorOf(till->footer()));
        QVERIFY(till->footer()->isVisible());
    }

    // A laptop's screen in the default two panels with the shop's own settings: the cart
    // list shows five whole lines above the footer without dragging, the payment keys stay
    // in the window, and neither a line's texts nor a decimal quantity run into each other.
    void fiveCartLinesOnALaptop_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }

    // Rings up eight lines, among them a long name, an offer and a weighed product, and measures
    // the list, the rows and the payment keys. It then drags the list over the footer and compares
    // pictures to prove that nothing shines through.
    void fiveCartLinesOnALaptop()
    {
        QFETCH(QString, locale);
        TillScreenFixture f(locale);
        const bool ar = locale == "ar";
        const auto name = [ar](const char *inArabic, const char *inEnglish) { return ar ? QString::fromUtf8(inArabic) : QString(inEnglish); };
        QList<qint64> products;
        // The first name is long on purpose, so that a line has to deal with text that fills its
        // width.
        for (const auto &[arabic, english, price] : {std::tuple{"شاي أخضر بالنعناع والليمون", "Green tea with mint and lemon", 12.5},
                                                     std::tuple{"قهوة عربية", "Arabic coffee", 30.0}, std::tuple{"حليب طازج", "Fresh milk", 6.25},
                                                     std::tuple{"خبز أسمر", "Brown bread", 3.0}, std::tuple{"جبنة بيضاء", "White cheese", 18.75},
                                                     std::tuple{"زيت زيتون", "Olive oil", 42.0}, std::tuple{"أرز بسمتي", "Basmati rice", 27.5}})
            products.append(f.addProduct(name(arabic, english), price, {}, 40));
        addOffer({{"name", name("خصم عشرة", "Ten off")}, {"offer_type", "percentage_discount"}, {"value", 10}}, {products.at(1)});
        // Sold by weight: a decimal quantity in its stepper.
        const qint64 kilo = QueryBuilder::table("units").insert({{"name", name("كيلو", "Kilogram")}, {"short_name", name("كغ", "kg")}, {"is_fraction", 1}}).lastInsertId;
        const qint64 dates = f.addProduct(name("تمر سكري", "Sukkari dates"), 45, {}, 40);
        QueryBuilder::table("products").where("id", dates).update({{"unit_id", kilo}});
        // Put at position 4, among the lines visible without scrolling, so its long quantity is
        // both measured and seen. The coffee with the offer stays at position 1.
        products.insert(4, dates);
        TillPage *till = f.openTill(QSize(1366, 768));
        QVERIFY(till);
        TillSession &session = till->till();
        for (qint64 id : products)
            QVERIFY(session.addProduct(id));
        session.setQuantity(0, 3);
        session.setQuantity(4, 12.375);
        QApplication::processEvents();
        QWidget *window = f.view.get();
        CartBody *body = till->cartBody();
        QCOMPARE(body->mode(), CartBody::Mode::Overlay);
        // Nothing has been dragged, so the five lines have to fit into the height the list has by
        // default.
        QCOMPARE(body->shownOverlap(), 0);
        auto *list = till->findChild<QScrollArea *>("tillCartList");
        QVERIFY(list);
        list->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        // The viewport's rectangle starts at its own origin, so the rows are mapped into the
        // viewport before they are compared with it.
        const QRect view = list->viewport()->rect();
        int whole = 0;
        for (CartLineRow *row : till->cartRows())
            whole += view.contains(QRect(row->mapTo(list->viewport(), QPoint()), row->size())) ? 1 : 0;
        QVERIFY2(whole >= 5, qPrintable(QString("%1 whole lines in %2 px").arg(whole).arg(view.height())));
        // The list ends where the footer begins; the keys are inside the window.
        const int listBottom = body->list()->mapTo(window, QPoint(0, body->list()->height())).y();
        // The list may touch the footer's top edge but not pass it, which ties the count above to
        // an uncovered footer.
        QVERIFY(listBottom <= till->footer()->mapTo(window, QPoint()).y());
        for (const QString method : {"cash", "card", "transfer"}) {
            QPushButton *key = till->footer()->payButton(method);
            QVERIFY(key && key->isVisible());
            QVERIFY(window->rect().contains(QRect(key->mapTo(window, QPoint()), key->size())));
        }
        for (CartLineRow *row : till->cartRows()) {
            // The name, its marks and the details above each other, clear of the stepper.
            QVERIFY(row->height() >= row->minimumSizeHint().height());
            // The details wrap, so the height they need depends on their width. A label lower than
            // heightForWidth would cut off its last line.
            QVERIFY(row->details()->height() >= row->details()->heightForWidth(row->details()->width()));
            const QRect details = row->details()->geometry();
            QVERIFY(!details.intersects(row->nameButton()->geometry()));
            QVERIFY(!details.intersects(row->stepper()->geometry()));
            QuantityStepper *stepper = row->stepper();
            // Field and keys are children of the stepper, so their rectangles share an origin and
            // can be compared directly.
            const QRect field = stepper->lineEdit()->geometry();
            QVERIFY(!field.intersects(stepper->minusButton()->geometry()));
            QVERIFY(!field.intersects(stepper->plusButton()->geometry()));
            QVERIFY(stepper->rect().contains(stepper->minusButton()->geometry()));
            QVERIFY(stepper->rect().contains(stepper->plusButton()->geometry()));
        }
        // The weighed quantity shows whole between its keys.
        QLineEdit *weight = till->cartRows().at(4)->stepper()->lineEdit();
        // Shown with its three decimals, neither rounded nor shortened.
        QCOMPARE(weight->text(), QString("12.375"));
        // The 8 px stand for the room the field needs around its text; without them, text that
        // just fits would still look cut.
        QVERIFY(weight->fontMetrics().horizontalAdvance(weight->text()) + 8 <= weight->width());
        // Paid follows the amount due: nothing remains, and it does not read "-0.00".
        for (QLabel *label : till->footer()->findChildren<QLabel *>())
            QVERIFY2(!label->text().contains("-0.00"), qPrintable(label->text()));
        QVERIFY(till->cartRows().at(1)->details()->text().contains(name("خصم عشرة", "Ten off")));
        QTest::qWait(50);
        QVERIFY(Screenshots::save(Screenshots::grab(window), "till-five-lines-" + locale + "-1366x768"));

        // Dragged over the footer, the list covers it: nothing of the footer shows through.
        dragHandle(body->handle(), 120);
        QApplication::processEvents();
        // The drag must have had an effect before its result is looked at.
        QVERIFY(body->shownOverlap() > 0);
        // The part of the window where list and footer overlap, worked out in window coordinates
        // because the two widgets are placed separately.
        const QRect covered = QRect(till->footer()->mapTo(window, QPoint()), till->footer()->size())
                                  .intersected(QRect(body->list()->mapTo(window, QPoint()), body->list()->size()));
        // More than 100 of the 120 px dragged must be covered, so the comparison below does not
        // run on a thin or empty strip.
        QVERIFY(covered.height() > 100);
        // Grabbed once with the footer and once with it hidden. If the list is opaque the strip is
        // the same pixel for pixel; any difference is the footer showing through.
        const QImage over = Screenshots::grab(window).copy(covered);
        till->footer()->hide();
        const QImage without = Screenshots::grab(window).copy(covered);
        // Shown again before the last screenshot, which is meant to picture the till as a cashier
        // sees it.
        till->footer()->show();
        QVERIFY(over == without);
        QVERIFY(Screenshots::save(Screenshots::grab(window), "till-dragged-" + locale + "-1366x768"));
    }

    // How long the till's outcome toasts stay.
    void outcomeToastTimes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("lifeMs");
        QTest::newRow("sale completed") << "pay_cash" << false << int(ToastSeverity::Success) << "Success Proccess" << 4000;
        // The sale of 45 is above the customer's credit limit of 10, so the checkout is tried and
        // refused.
        QTest::newRow("checkout failed") << "pay_deferred" << true << int(ToastSeverity::Error) << "Rejected Proccess" << 4000;
        // Stopped for want of a customer, so it is a warning with a shorter life and not an error.
        QTest::newRow("deferred without a customer") << "pay_deferred" << false << int(ToastSeverity::Warn) << "Rejected Proccess" << 3000;
        QTest::newRow("sale held") << "hold_sale" << false << int(ToastSeverity::Success) << "Sale held" << 2000;
    }

    // Runs one action on a cart with a single line and checks the severity, the text and the
    // lifetime of the last toast. Severity and time are checked as well because two rows share the
    // same summary.
    void outcomeToastTimes()
    {
        QFETCH(QString, action);
        QFETCH(bool, withCustomer);
        QFETCH(int, severity);
        QFETCH(QString, summary);
        QFETCH(int, lifeMs);
        TillScreenFixture f;
        f.session->settings().set("allow_payment_deferred", true);
        const qint64 rice = f.addProduct("Rice", 45, "900000045", 20);
        // Its credit limit is below the sale: a deferred checkout fails.
        const qint64 customer = QueryBuilder::table("contacts")
                                    .insert({{"type", "customer"}, {"name", "Hala"}, {"contact_number", 1}, {"credit_limit", 10}})
                                    .lastInsertId;
        TillPage *till = f.openTill();
        QVERIFY(till);
        QVERIFY(till->till().addProduct(rice));
        if (withCustomer)
            till->till().setCustomer(customer);
        QApplication::processEvents();
        // Drops toasts raised while the till was set up, so the one found below belongs to the
        // action.
        f.shown.clear();
        till->runAction(action);
        // Holding asks for a label first. Return accepts the dialog with nothing typed, so the
        // sale is held without a name.
        if (action == "hold_sale") {
            auto *dialog = till->findChild<HoldSaleDialog *>();
            QVERIFY(dialog);
            QTRY_VERIFY(dialog->isVisible());
            QTest::keyClick(dialog->labelField(), Qt::Key_Return);
        }
        QTRY_VERIFY(!f.shown.isEmpty());
        const ToastMessage toast = f.shown.last();
        QCOMPARE(int(toast.severity), severity);
        QCOMPARE(toast.summary, summary);
        QCOMPARE(toast.lifeMs, lifeMs);
    }

    // A large catalogue still loading: placeholder tiles and a placeholder count instead of
    // a text, until the whole list has arrived.
    void gridLoadsBehindPlaceholders_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }

    // Makes the till load its products in the background and looks at it before the answer
    // arrives. Until the QTRY below runs the event loop, the worker's result cannot be delivered,
    // so a step in between that processes all events would end the loading state too early.
    void gridLoadsBehindPlaceholders()
    {
        QFETCH(QString, locale);
        TillScreenFixture f(locale);
        QList<SqlRecord> rows;
        for (int i = 0; i < 400; ++i)
            rows.append({{"name", QString("Item %1").arg(i, 3, 10, QChar('0'))}, {"sale_price", 1}, {"allow_stock", 0}, {"is_active", 1}});
        // Last by name, so it is not among the first tiles, and the search for it stays unanswered
        // until the full list is there.
        rows.append({{"name", "Zucchini"}, {"sale_price", 3}, {"allow_stock", 0}, {"is_active", 1}});
        QueryBuilder::table("products").pulckInsert(rows);
        TillPage *till = f.openTill();
        QVERIFY(till);
        QVERIFY(!till->gridSkeleton()->isVisible());
        // With 401 products, a limit of 20 forces the background load. The limit is shared by all
        // stores and is put back right after openProducts, so later tests are not affected.
        TillProductStore::setInlineLoadLimit(20);
        TillProductStore &store = f.session->store<TillProductStore>();
        // Opening again on the first tiles; the worker's answer waits for the event loop.
        store.openProducts();
        TillProductStore::setInlineLoadLimit(TillProductStore::INLINE_LOAD_LIMIT);
        // If this fails, the list was loaded at once, and the placeholder checks below would have
        // nothing to look at.
        QVERIFY(store.loadingAll());
        // A search the first tiles do not answer: not "No Data" yet.
        store.setSearch("zucchini");
        // No match yet, although the product exists; the grid must show placeholders and not claim
        // that there is no data.
        QVERIFY(store.filtered().isEmpty());
        QVERIFY(till->gridSkeleton()->isVisible());
        QVERIFY(!till->grid()->isVisible());
        // Hidden labels may hold these texts; what counts is that no visible one does.
        for (QLabel *label : till->findChildren<QLabel *>())
            QVERIFY(!label->isVisible() || (label->text() != t("No Data") && label->text() != t("Loading products…")));
        QVERIFY(!till->findChild<QLabel *>("tillSubtitle")->isVisible());
        QVERIFY(till->findChild<QWidget *>("tillSkeletonBar")->isVisible());
        // Sends the pending layout requests and nothing else, so the skeleton gets its size while
        // the worker's answer keeps waiting.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Taller than one tile, so the placeholders fill more than a single row.
        QVERIFY(till->gridSkeleton()->height() > ProductGrid::TILE_HEIGHT);
        QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "till-grid-loading-" + locale));

        QTRY_VERIFY_WITH_TIMEOUT(!store.loadingAll(), 20000);
        QVERIFY(!till->gridSkeleton()->isVisible());
        QVERIFY(till->grid()->isVisible());
        // The search typed during the load is applied to the full list without being typed again.
        QCOMPARE(store.filtered().size(), 1);
        QVERIFY(till->findChild<QLabel *>("tillSubtitle")->isVisible());
    }

    // A below-cost confirmation over a full cart and a list of held sales, at a laptop's, a
    // desktop's and a phone's size, looked at in both languages.
    void dialogRenders_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        for (const QString locale : {"ar", "en"})
            for (const QSize size : {QSize(1366, 768), QSize(1920, 1080), kPhone})
                QTest::addRow("%s-%dx%d", qPrintable(locale), size.width(), size.height()) << locale << size;
    }

    // Rings up the full cart so that the below-cost question appears, checks that its text fits,
    // and refuses it. Then it holds three sales and reads their titles from the list. Both dialogs
    // are saved as pictures over the window.
    void dialogRenders()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        TillScreenFixture f(locale);
        const bool ar = locale == "ar";
        FullShop shop(f, ar);
        // Lets the price of the customer's last purchase, written below, be used for the tea. That
        // price is what brings up the below-cost question.
        f.session->settings().set("allow_last_customer_price", true);
        // The customer paid 5.00 for the tea last time; it cost 6.25.
        const qint64 sale = QueryBuilder::table("sales")
                                .insert({{"invoice_number", 1}, {"customer_id", shop.customer}, {"status", "completed"}, {"grand_total", 5}})
                                .lastInsertId;
        QueryBuilder::table("sale_items")
            .insert({{"sale_id", sale}, {"product_id", shop.tea}, {"quantity", 1}, {"unit_price", 5}, {"line_total", 5}});
        TillPage *till = f.openTill(size);
        QVERIFY(till);
        shop.ringUp(till);
        QApplication::processEvents();
        QWidget *window = f.view.get();
        const QString suffix = QString("%1-%2x%3").arg(locale).arg(size.width()).arg(size.height());
        // The question appears from the event loop, so the lambda is run again and again until a
        // visible dialog is found. It is left in `ask` for the rest of the test.
        ConfirmDialog *ask = nullptr;
        QTRY_VERIFY([&] {
            for (ConfirmDialog *dialog : till->findChildren<ConfirmDialog *>())
                if (dialog->isVisible())
                    ask = dialog;
            return ask != nullptr;
        }());
        QTest::qWait(50);
        // On a phone withDialog may narrow the dialog, so the checks of its position and its text
        // come after the picture.
        QVERIFY(Screenshots::save(withDialog(window, ask), "till-below-cost-" + suffix));
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY(screen.contains(QRect(ask->mapToGlobal(QPoint()), ask->size())));
        // The message wraps inside the dialog: no line runs past its label.
        auto *message = ask->findChild<QLabel *>("confirmMessage");
        QVERIFY(message);
        QVERIFY(message->wordWrap());
        // Mapped into the dialog, so a label that sticks out on any side is caught even if its own
        // text is whole.
        QVERIFY(QRect(QPoint(), ask->size()).contains(QRect(message->mapTo(ask, QPoint()), message->size())));
        // The rectangle alone does not show text that is cut inside its label; dark pixels in the
        // outermost columns do.
        QVERIFY(!inkAtTheSides(message));
        ask->reject();
        QTRY_VERIFY(!ask->isVisible());

        // Three held sales: one named, one with the customer only, one without either.
        TillSession &session = till->till();
        // Holding empties the cart and lets go of the customer, so each product added next starts
        // a new sale. The customer is therefore set again for the second one.
        QVERIFY(session.hold(ar ? QString::fromUtf8("طاولة ٤") : QString("Table 4")));
        QVERIFY(session.addProduct(shop.coffee));
        session.setCustomer(shop.customer);
        QVERIFY(session.hold());
        QVERIFY(session.addProduct(shop.juice));
        QVERIFY(session.hold());
        // Leaves a line in the current cart, so the list opens over a sale in progress.
        QVERIFY(session.addProduct(shop.dates));
        QApplication::processEvents();
        // A button limited to less than 100 px has room for the count alone, so it shows "3"
        // instead of "Held (3)".
        QCOMPARE(till->heldButton()->text(), till->heldButton()->maximumWidth() < 100 ? QString("3") : t("Held") + " (3)");
        till->heldButton()->click();
        auto *held = till->findChild<HeldSalesDialog *>();
        QVERIFY(held);
        QTRY_VERIFY(held->isVisible());
        QTest::qWait(50);
        QStringList titles;
        for (QLabel *label : held->findChildren<QLabel *>("tillFigureValue"))
            titles.append(label->text());
        // Newest first: the sale held last has neither a label nor a customer and gets the default
        // title, the second takes the customer's name, and the first has the label it was given.
        QCOMPARE(titles, QStringList({t("Untitled sale"), ar ? QString::fromUtf8("مؤسسة النور") : QString("Al Noor Trading"),
                                      ar ? QString::fromUtf8("طاولة ٤") : QString("Table 4")}));
        QVERIFY(Screenshots::save(withDialog(window, held), "till-held-sales-" + suffix));
        held->close();
    }

    void renders_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("panels");
        // Two locales, two modes and five combinations of size and panels make twenty rows. The
        // phone appears with one panel setting, since its layout is stacked and uses cards in
        // either case.
        for (const QString locale : {"ar", "en"})
            for (const QString mode : {"light", "dark"})
                for (const auto &[size, panels] : {std::pair{QSize(1366, 768), QString("2")}, std::pair{QSize(1366, 768), QString("3")},
                                                   std::pair{QSize(1920, 1080), QString("2")}, std::pair{QSize(1920, 1080), QString("3")},
                                                   std::pair{kPhone, QString("2")}})
                    QTest::addRow("%s-%s-%dx%d-%sp", qPrintable(locale), qPrintable(mode), size.width(), size.height(), qPrintable(panels))
                        << locale << mode << size << panels;
    }

    // Renders the full cart in both languages, themes and panel layouts and saves a picture of
    // each. Before saving it checks that no row is squeezed, and afterwards that grid, cart and
    // window stand in the right relation.
    void renders()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        QFETCH(QSize, size);
        QFETCH(QString, panels);
        TillScreenFixture f(locale, mode);
        const bool ar = locale == "ar";
        FullShop shop(f, ar);
        const QStringList names = ar ? QStringList{"ماء معدني", "خبز أسمر", "حليب طازج", "جبنة بيضاء", "زيت زيتون", "أرز بسمتي"}
                                     : QStringList{"Mineral water", "Brown bread", "Fresh milk", "White cheese", "Olive oil", "Basmati rice"};
        // Six more products fill the grid beside those of the full shop, priced from 4.50 to
        // 20.75. The fourth has just 2 in stock and the others 40, so the tiles differ.
        for (int i = 0; i < names.size(); ++i)
            f.addProduct(names[i], 4.5 + i * 3.25, QString("62820000%1").arg(i, 5, 10, QChar('0')), i == 3 ? 2 : 40,
                         QString("SKU-%1").arg(200 + i));
        LocalStorage::shared().setItem(TillLayoutPrefs::LAYOUT_MODE, panels);
        TillPage *till = f.openTill(size);
        QVERIFY(till);
        shop.ringUp(till);
        QApplication::processEvents();
        QWidget *window = f.view.get();
        // Pictures are decoded in the background, and grabbing too early would save the icons
        // instead.
        QTRY_VERIFY(till->cartRows().first()->showsPicture());
        QTest::qWait(50);
        // Cards are expected on a phone whatever the panels, and on a wide window with three of
        // them.
        QCOMPARE(till->cardLines(), till->isSmallScreen() || panels == "3");
        for (CartLineRow *row : till->cartRows()) {
            QVERIFY(row->height() >= row->minimumSizeHint().height());
            QVERIFY(row->width() >= row->minimumSizeHint().width());
        }
        const QImage picture = Screenshots::grab(window);
        // An empty or half-painted window has few colours; more than 200 shows that text, tiles
        // and pictures were really drawn.
        QVERIFY(Screenshots::colourCount(picture) > 200);
        QVERIFY(Screenshots::save(picture, QString("till-%1-%2-%3x%4-%5p").arg(locale, mode).arg(size.width()).arg(size.height()).arg(panels)));
        if (till->isSmallScreen()) {
            // Small screens: the grid over the cart, the page scrolls.
            QVERIFY(till->grid()->mapTo(window, QPoint()).y() < till->footer()->mapTo(window, QPoint()).y());
            // The whole page, to look at the cards and the footer under the grid.
            QWidget *page = qobject_cast<DashboardLayout *>(till->floatingPay()->parentWidget())->scrollArea()->widget();
            QVERIFY(Screenshots::save(Screenshots::grab(page), QString("till-%1-%2-phone-page").arg(locale, mode)));
            // Grid and cart stand above each other here and the page is taller than the window, so
            // the checks below would not apply.
            return;
        }
        // Right to left: the grid stands on the right of the cart in Arabic.
        const int gridX = till->grid()->mapTo(window, QPoint(0, 0)).x();
        const int cartX = till->cartBody()->mapTo(window, QPoint(0, 0)).x();
        // One comparison covers both directions: in Arabic the grid must lie to the right of the
        // cart, and in English the condition has to be false.
        QCOMPARE(gridX > cartX, ar);
        // Nothing of the till runs past the window.
        QVERIFY(till->mapTo(window, QPoint(0, till->height())).y() <= window->height());
    }
};

// Starts the application and runs the private slots, pairing each test with the slot of the same
// name ending in _data where there is one.
QTEST_MAIN(TillScreenTest)
#include "tst_TillScreen.moc"
