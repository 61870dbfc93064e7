/*
 * Opens a whole till page at laptop, phone and wide-screen sizes and measures what a cashier can
 * see and press. The tests write the settings, reload them and add products before openTill, ring
 * up through till->till(), and then compare widget rectangles mapped into the window or the list's
 * viewport. Events are processed before anything is measured, because new rows have no final
 * geometry until the layout has run. The last test follows control rather than geometry: a payment
 * without an open shift raises the gate, and starting the shift there finishes the sale.
 */
#include "TillScreenFixture.h"

#include "app/operations/ShiftStore.h"
#include "app/operations/ui/OperationsRoutes.h"
#include "app/operations/ui/StartShiftDialog.h"
#include "app/pos/TillLayoutPrefs.h"
#include "app/pos/ui/CartBody.h"
#include "app/pos/ui/CartFooter.h"
#include "app/pos/ui/CartLineRow.h"
#include "app/shell/BusinessPresets.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/ui/theme/ToolsButton.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Every switch of the settings page that changes the till.
const QStringList kEverySwitch{"allow_tables",          "allow_delivery",      "allow_marketers",         "allow_edit_invoice_date",
                               "allow_payment_deferred", "allow_payment_card",  "allow_payment_transfer",  "allow_tax",
                               "allow_category",         "allow_brand",         "allow_warranty",          "allow_installment_plans",
                               "allow_wholesale_price",  "allow_modifier",      "allow_units",             "allow_barcode",
                               "allow_sku",              "allow_shift",         "allow_pos_create_product", "allow_last_customer_price"};

// Scrolls the cart list to its top and counts the rows whose full rectangle lies in the viewport,
// so a row cut by a single pixel does not count. A missing list gives 0, which fails the caller's
// minimum instead of crashing.
int wholeLines(TillPage *till)
{
    auto *list = till->findChild<QScrollArea *>("tillCartList");
    if (!list)
        return 0;
    // Adding lines can leave the list scrolled part of the way down, where one row is cut at the
    // top and another at the bottom; starting from 0 keeps the count repeatable.
    list->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    const QRect view = list->viewport()->rect();
    int whole = 0;
    for (CartLineRow *row : till->cartRows())
        whole += view.contains(QRect(row->mapTo(list->viewport(), QPoint()), row->size())) ? 1 : 0;
    return whole;
}

// Run before the till opens: the every-switch row turns on allow_shift, and without an open shift
// the gate would come up together with the page.
void openShift(PageSession &session)
{
    session.store<ShiftStore>().start(0);
}

} // namespace

// The till on a laptop and a phone with the settings shops turn on.
class TillLaptopTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // Two panels at 1366 x 768: five whole cart lines above the footer with the switches
    // each preset turns on, and three with every switch on; the payment keys stay in the
    // window.
    void cartLinesWithEachPreset_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<int>("least");
        for (const QString locale : {"ar", "en"}) {
            // Starts a data row tagged with the locale and the name, such as "ar-general". The tag
            // also ends the screenshot's file name, so two rows with the same tag would overwrite
            // each other's picture.
            const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s-%s", qPrintable(locale), name); };
            row("supermarket") << locale << "supermarket" << QStringList() << 5;
            row("restaurant-tables") << locale << "restaurant" << QStringList{"allow_tables"} << 5;
            row("electronics") << locale << "electronics" << QStringList() << 5;
            row("general") << locale << "general" << QStringList() << 5;
            row("marketers-date") << locale << "general" << QStringList{"allow_marketers", "allow_edit_invoice_date"} << 5;
            row("every-switch") << locale << "" << kEverySwitch << 3;
        }
    }

    void cartLinesWithEachPreset()
    {
        QFETCH(QString, locale);
        QFETCH(QString, preset);
        QFETCH(QStringList, switches);
        QFETCH(int, least);
        TillScreenFixture f(locale);
        SettingStore &settings = f.session->settings();
        if (!preset.isEmpty())
            BusinessPresets::apply(settings, *BusinessPresets::find(preset));
        // The row's own switches are written after the preset, so they win where both touch the
        // same key.
        for (const QString &key : switches)
            settings.set(key, true);
        // The reload follows the last write and precedes openTill, so the page is built with the
        // final switches.
        settings.load(true);
        openShift(*f.session);
        QList<qint64> products;
        // Seven lines are more than the five the table asks for, so the height of the list limits
        // the count and not the number of products. The barcodes run from 62900000 to 62900006.
        for (int i = 0; i < 7; ++i)
            products << f.addProduct((locale == "ar" ? QString::fromUtf8("منتج رقم ") : QString("Product number ")) + QString::number(i + 1),
                                     10 + i, QString("6290000%1").arg(i), 40);
        TillPage *till = f.openTill(QSize(1366, 768));
        QVERIFY(till);
        for (qint64 id : products)
            QVERIFY(till->till().addProduct(id));
        QApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "till-lines-" + QString(QTest::currentDataTag())));
        // The minimum counts are meant for the two-panel layout, where list and footer share a
        // column; in another mode they would measure something else.
        QCOMPARE(till->cartBody()->mode(), CartBody::Mode::Overlay);
        const int whole = wholeLines(till);
        QVERIFY2(whole >= least, qPrintable(QString("%1 whole lines").arg(whole)));
        QWidget *window = f.view.get();
        for (const QString method : {"cash", "card", "transfer", "deferred"}) {
            // A payment method that is switched off may have no key. Skipping it lets one loop
            // serve the rows with few switches and the row with all of them.
            QPushButton *key = till->footer()->payButton(method);
            if (!key)
                continue;
            QVERIFY2(window->rect().contains(QRect(key->mapTo(window, QPoint()), key->size())), qPrintable(method));
        }
        // The coupon row is folded under its button until asked for.
        CartFooter *footer = till->footer();
        QVERIFY(!footer->couponField()->isVisible());
        footer->couponToggle()->click();
        QTRY_VERIFY(footer->couponField()->isVisible());
        // Qt gives keyboard focus only inside an active window, and the platform may refuse to
        // activate the test's window, so focus is demanded only when the footer's window is
        // active.
        QVERIFY(footer->couponField()->hasFocus() || !footer->isActiveWindow());
        footer->couponToggle()->click();
        QTRY_VERIFY(!footer->couponField()->isVisible());
    }

    // The floating tools button never covers a payment key, on a laptop or a wide screen.
    void toolsButtonLeavesThePayKeys_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        for (const QString locale : {"ar", "en"})
            for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)})
                QTest::addRow("%s-%dx%d", qPrintable(locale), size.width(), size.height()) << locale << size;
    }

    // Places a tools button over the till by hand, tells it which marked widgets to stay away
    // from, and checks that its rectangle overlaps none of the four payment keys. The three extra
    // methods are switched on so that the row of keys is full.
    void toolsButtonLeavesThePayKeys()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        TillScreenFixture f(locale);
        SettingStore &settings = f.session->settings();
        for (const char *key : {"allow_payment_card", "allow_payment_transfer", "allow_payment_deferred"})
            settings.set(key, true);
        settings.load(true);
        const qint64 tea = f.addProduct("Tea", 5, {}, 10);
        TillPage *till = f.openTill(size);
        QVERIFY(till);
        QVERIFY(till->till().addProduct(tea));
        // Declared after the fixture, so it is destroyed before the window it was created on.
        ToolsButton tools(f.view.get(), f.session->tool(), {});
        tools.show();
        tools.keepClearOf(ToolsButton::markedIn(f.view->page()));
        QApplication::processEvents();
        QTest::qWait(20);
        QWidget *window = f.view.get();
        // This rectangle is compared with the window's own and with keys mapped into that window,
        // so the three share one origin.
        const QRect button = tools.geometry();
        QVERIFY(window->rect().contains(button));
        for (const QString method : {"cash", "card", "transfer", "deferred"}) {
            QPushButton *key = till->footer()->payButton(method);
            QVERIFY(key);
            QVERIFY2(!QRect(key->mapTo(window, QPoint()), key->size()).intersects(button), qPrintable(method));
        }
        QVERIFY(Screenshots::save(Screenshots::grab(window), "till-tools-button-" + QString(QTest::currentDataTag())));
    }

    // A phone's till with no open shift: "Cash" and its shortcut open the shift gate, and a
    // shift started from it lets the sale through.
    void payKeysOpenTheShiftGateOnAPhone_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("phone-button") << QSize(420, 860) << false;
        QTest::newRow("phone-F9") << QSize(420, 860) << true;
        QTest::newRow("laptop-button") << QSize(1366, 768) << false;
    }

    // Puts the gate off, adds a line and asks for payment once. Cash is not pressed again after
    // startShift, so the cart can only empty if the waiting payment resumes by itself.
    void payKeysOpenTheShiftGateOnAPhone()
    {
        QFETCH(QSize, size);
        QFETCH(bool, byKey);
        registerOperationsPages();
        TillScreenFixture f("en");
        f.session->settings().set("allow_shift", true);
        f.session->settings().load(true);
        const qint64 tea = f.addProduct("Tea", 5, {}, 10);
        TillPage *till = f.openTill(size);
        QVERIFY(till);
        ShiftStore &shifts = f.session->store<ShiftStore>();
        // The gate opens with the till; the cashier puts it off.
        QTRY_VERIFY(shifts.promptVisible());
        // The gate is searched among the application's top-level widgets, since it need not be a
        // child of the till. The pointer is used again after reject(), so the same dialog object
        // is expected to come back.
        StartShiftDialog *gate = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<StartShiftDialog *>(top))
                gate = dialog;
        QVERIFY(gate);
        QTRY_VERIFY(gate->isVisible());
        gate->reject();
        QTRY_VERIFY(!shifts.promptVisible());
        QVERIFY(till->till().addProduct(tea));
        QApplication::processEvents();
        // The key goes to the window and not to a field, so the shortcut has to work wherever the
        // focus is.
        if (byKey)
            QTest::keyClick(till->window(), Qt::Key_F9);
        else
            till->footer()->payButton("cash")->click();
        QTRY_VERIFY(shifts.promptVisible());
        QTRY_VERIFY(gate->isVisible());
        QVERIFY(Screenshots::save(Screenshots::grab(gate), "till-shift-gate-" + QString(QTest::currentDataTag())));
        gate->startShift();
        QTRY_VERIFY(till->till().cart().isEmpty()); // the sale went through
        // Exactly one row: the resumed payment must not be stored twice.
        QCOMPARE(QueryBuilder::table("sales").count(), 1);
    }
};

// The class is declared in a .cpp file, so its generated meta-object code is included right after
// this line; without it the test would not link.
QTEST_MAIN(TillLaptopTest)
#include "tst_TillLaptop.moc"
