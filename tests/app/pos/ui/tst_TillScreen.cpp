#include "TillScreenFixture.h"
#include "../../printing/HostPrinting.h"

#include "app/operations/ShiftStore.h"
#include "app/pos/TillLayoutPrefs.h"
#include "app/pos/TillProductStore.h"
#include "app/pos/ui/CartFooter.h"
#include "app/pos/ui/CartLineRow.h"
#include "app/pos/ui/ProductGrid.h"
#include "app/pos/ui/ProductTileModel.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "support/Screenshots.h"
#include "support/TestPrinter.h"
#include "support/WidgetTestCase.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

// The till on a real database file: a whole sale typed as a scanner types it, the grid's
// rules and the renders a cashier sees.
class TillScreenTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!TestPrinter::available())
            QFAIL("the CUPS test queue is missing: run scripts/print-queue.sh");
    }

    void wholeSaleFromScannerToReceipt()
    {
        HostPrinting host;
        TillScreenFixture f;
        SettingStore &settings = f.session->settings();
        settings.set("allow_shift", true);
        settings.set("invoice_options", QJsonObject{{"print_mode", "silent"}, {"printer_name", TestPrinter::queue()}});
        const qint64 tea = f.addProduct("Green tea", 12.5, "6281000000017", 8);
        ShiftStore &shifts = f.session->store<ShiftStore>();
        // The prompt the gate raises is answered by opening a shift with no float.
        QObject::connect(&shifts, &ShiftStore::promptVisibleChanged, &shifts, [&shifts](bool visible) {
            if (visible)
                QTimer::singleShot(0, &shifts, [&shifts] { shifts.start(0); });
        });
        TillPage *till = f.openTill();
        QVERIFY(till);
        QTRY_VERIFY(shifts.active().has_value());

        // The wedge types into whatever has the focus, all keys within a few milliseconds.
        till->searchField()->setFocus();
        QTest::keyClicks(till->searchField(), "6281000000017");
        QTest::keyClick(till->searchField(), Qt::Key_Return);
        QCOMPARE(till->till().cart().lines().size(), 1);
        QCOMPARE(till->till().cart().lines().first().productId, tea);
        QVERIFY(till->searchField()->text().isEmpty()); // the code went to the cart, not the search
        QCOMPARE(till->cartRows().size(), 1);
        QCOMPARE(till->footer()->paidField()->value(), 12.5);

        const int before = TestPrinter::lastJobId();
        QPushButton *cash = till->footer()->payButton("cash");
        QVERIFY(cash && cash->isEnabled());
        cash->click();
        QTRY_VERIFY(till->till().cart().isEmpty());
        QVERIFY(f.toasted("Success Proccess"));

        const SqlRows sales = QueryBuilder::table("sales").get();
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first().toDouble("grand_total"), 12.5);
        QCOMPARE(sales.first().text("payment_method"), QString("cash"));
        QCOMPARE(QueryBuilder::table("sale_items").where("sale_id", sales.first().value("id")).count(), qint64(1));
        const SqlRows out = QueryBuilder::table("stock_movements").where("type", "out").get();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().toDouble("quantity"), 1.0);
        const SqlRow shift = *shifts.loadActiveShift();
        QCOMPARE(shift.toDouble("total_sales"), 12.5);
        QCOMPARE(shift.toDouble("cash_sales_total"), 12.5);
        // The grid shows the stock after the sale.
        QCOMPARE(f.session->store<TillProductStore>().product(tea)->stockQuantity, 7.0);

        // The receipt is started from the event loop after checkout returned.
        QTRY_VERIFY_WITH_TIMEOUT(TestPrinter::lastJobId() > before, 20000);
        const QStringList jobs = TestPrinter::jobFilesAfter(before, 1, 20000);
        QCOMPARE(jobs.size(), 1);
        QVERIFY(TestPrinter::text(jobs.first()).contains("Green tea"));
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

    void gridColumnsFromStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(int, columns);
        TillScreenFixture f;
        LocalStorage::shared().setItem(TillLayoutPrefs::GRID_COLS, stored);
        TillPage *till = f.openTill();
        QVERIFY(till);
        QCOMPARE(till->grid()->columns(), columns);
    }

    void gridPagesInSixtyAtATime()
    {
        TillScreenFixture f;
        QList<SqlRecord> rows;
        for (int i = 0; i < 130; ++i)
            rows.append({{"name", QString("Item %1").arg(i, 3, 10, QChar('0'))}, {"sale_price", 1}, {"allow_stock", 0}, {"is_active", 1}});
        QueryBuilder::table("products").pulckInsert(rows);
        f.addProduct("Zz other", 2, {}, -1);
        TillPage *till = f.openTill();
        QVERIFY(till);
        f.session->store<TillProductStore>().setSearch("item");
        ProductGrid *grid = till->grid();
        QCOMPARE(f.session->store<TillProductStore>().filtered().size(), 130);
        QTRY_COMPARE(grid->tiles()->rowCount(), 60);
        QScrollBar *bar = grid->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_COMPARE(grid->tiles()->rowCount(), 120);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(grid->tiles()->rowCount(), 130);
        // A new search goes back to the first page.
        f.session->store<TillProductStore>().setSearch("item 0"); // 100 matches
        QCOMPARE(grid->tiles()->rowCount(), 60);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
    }

    void outOfStockIsHiddenButAnsweredOnScan()
    {
        TillScreenFixture f;
        f.addProduct("Sold out soap", 4, "1112223334445", 0);
        f.addProduct("Shampoo", 9, "1112223334446", 3);
        const qint64 shirt = f.addProduct("Shirt", 0, {}, -1, "SHIRT", "variation");
        f.addProduct("Shirt - Red", 30, {}, 2, "SHIRT-RED-L", "single", shirt);
        TillPage *till = f.openTill();
        QVERIFY(till);
        TillProductStore &store = f.session->store<TillProductStore>();
        QStringList names;
        for (int index : store.filtered())
            names.append(store.products().at(index).name);
        QCOMPARE(names, QStringList({"Shampoo", "Shirt"}));

        QTest::keyClicks(till->searchField(), "1112223334445");
        QTest::keyClick(till->searchField(), Qt::Key_Return);
        QVERIFY(till->till().cart().isEmpty());
        QVERIFY(f.toasted("Out of stock"));

        // A variant's SKU finds its parent's tile.
        store.setSearch("shirt-red");
        QCOMPARE(store.filtered().size(), 1);
        QCOMPARE(store.products().at(store.filtered().first()).id, shirt);
    }

    void typedPaidAmountStaysUntilTheCartEmpties()
    {
        TillScreenFixture f;
        const qint64 pen = f.addProduct("Pen", 5, "900000001", 20);
        TillPage *till = f.openTill();
        QVERIFY(till);
        TillSession &session = till->till();
        QVERIFY(session.addProduct(pen));
        QCOMPARE(session.cart().pos().paidAmount.toDouble(), 5.0);
        till->footer()->paidField()->setValue(50);
        QVERIFY(session.addProduct(pen));
        QCOMPARE(session.cart().pos().paidAmount.toDouble(), 50.0);
        session.clearCart();
        QVERIFY(session.addProduct(pen));
        QCOMPARE(session.cart().pos().paidAmount.toDouble(), 5.0);
        // Switching the discount kind sets the discount to 0.
        session.setDiscount(2);
        session.setDiscountType("percent");
        QCOMPARE(session.cart().pos().discount.toDouble(), 0.0);
    }

    void renders_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("size");
        for (const QString locale : {"ar", "en"})
            for (const QString mode : {"light", "dark"})
                for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)})
                    QTest::addRow("%s-%s-%dx%d", qPrintable(locale), qPrintable(mode), size.width(), size.height())
                        << locale << mode << size;
    }

    void renders()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        QFETCH(QSize, size);
        TillScreenFixture f(locale, mode);
        const bool ar = locale == "ar";
        const QStringList names = ar ? QStringList{"شاي أخضر", "قهوة عربية", "ماء معدني", "عصير برتقال", "خبز أسمر", "حليب طازج",
                                                   "جبنة بيضاء", "زيت زيتون", "أرز بسمتي", "سكر ناعم", "تمر سكري", "عسل سدر"}
                                       : QStringList{"Green tea", "Arabic coffee", "Mineral water", "Orange juice", "Brown bread",
                                                     "Fresh milk", "White cheese", "Olive oil", "Basmati rice", "Fine sugar",
                                                     "Sukkari dates", "Sidr honey"};
        QList<qint64> ids;
        for (int i = 0; i < names.size(); ++i)
            ids.append(f.addProduct(names[i], 4.5 + i * 3.25, QString("62810000%1").arg(i, 5, 10, QChar('0')), i == 3 ? 2 : 40,
                                    QString("SKU-%1").arg(100 + i)));
        TillPage *till = f.openTill(size);
        QVERIFY(till);
        for (int i = 0; i < 7; ++i)
            QVERIFY(till->till().addProduct(ids[i]));
        till->till().setQuantity(0, 3);
        QApplication::processEvents();
        QWidget *window = f.view.get();
        QTest::qWait(50);
        QVERIFY(till->cartRows().first()->height() >= till->cartRows().first()->minimumSizeHint().height());
        const QImage picture = Screenshots::grab(window);
        QVERIFY(Screenshots::colourCount(picture) > 200);
        QVERIFY(Screenshots::save(picture, QString("till-%1-%2-%3x%4").arg(locale, mode).arg(size.width()).arg(size.height())));
        // Right to left: the grid stands on the right of the cart in Arabic.
        const int gridX = till->grid()->mapTo(window, QPoint(0, 0)).x();
        const int cartX = till->footer()->mapTo(window, QPoint(0, 0)).x();
        QCOMPARE(gridX > cartX, ar);
        // Nothing of the till runs past the window.
        QVERIFY(till->mapTo(window, QPoint(0, till->height())).y() <= window->height());
    }
};

QTEST_MAIN(TillScreenTest)
#include "tst_TillScreen.moc"
