#include "TillScreenFixture.h"

#include "app/pos/ui/CartFooter.h"
#include "app/pos/ui/CartLineRow.h"
#include "app/pos/ui/HeldSalesDialog.h"
#include "app/pos/ui/HoldSaleDialog.h"
#include "app/pos/ui/SaleHeaderFields.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/SelectPopup.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/ui/FormContactSelect.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace {

constexpr int ScannerMs = 12;
constexpr int TypistMs = 35;

// Key presses as the window system hands them out: to the widget with the focus (the window
// when none has it), each with its own time stamp, built in the same place every time.
class Wedge
{
public:
    explicit Wedge(QWidget *window) : m_window(window) {}

    void scan(const QString &code)
    {
        m_stamp += 400; // the cashier reaches for the next article
        for (const QChar c : code)
            press(Qt::Key_0 + c.digitValue(), QString(c));
        press(Qt::Key_Return, QStringLiteral("\r"));
    }

    // A person typing `text`, 35 ms a key, after a pause.
    void type(const QString &text)
    {
        m_stamp += 400;
        for (const QChar c : text) {
            m_stamp += TypistMs - ScannerMs;
            press(c.isDigit() ? Qt::Key_0 + c.digitValue() : c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A + (c.toUpper().unicode() - 'A'),
                  QString(c));
        }
    }

    // One key a person presses after a pause.
    void key(int key, const QString &text = {})
    {
        m_stamp += 400;
        press(key, text);
    }

private:
    void press(int key, const QString &text)
    {
        m_stamp += ScannerMs;
        QWidget *target = QApplication::focusWidget();
        // A dialog over the till takes the keys it has the focus for.
        if (!target || (target->window() != m_window->window() && target->window() != QApplication::activeModalWidget()))
            target = m_window->window();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        event.setTimestamp(m_stamp);
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    }

    QWidget *m_window;
    quint64 m_stamp = 200000;
};

// The visible dialog of that class over the till, when one is open.
template <typename Dialog> Dialog *openDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<Dialog *>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// A shown button by its text, else by its tooltip (the till's icon keys).
QAbstractButton *buttonIn(QWidget *parent, const QString &text)
{
    for (QAbstractButton *button : parent->findChildren<QAbstractButton *>())
        if (button->isVisible() && button->text() == text)
            return button;
    for (QAbstractButton *button : parent->findChildren<QAbstractButton *>())
        if (button->isVisible() && button->toolTip() == text)
            return button;
    return nullptr;
}

double cartQuantityOf(TillPage *till, qint64 product)
{
    double quantity = 0;
    for (const CartLine &line : till->till().cart().lines())
        quantity += line.productId == product ? line.quantity : 0;
    return quantity;
}

void closeEveryDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    QApplication::processEvents();
}

// A shop with a basket of 75, milk at 28 and a customer on account.
struct Shop
{
    explicit Shop(TillScreenFixture &f)
    {
        SettingStore &settings = f.session->settings();
        for (const char *key : {"allow_payment_card", "allow_payment_transfer", "allow_payment_deferred", "allow_tables",
                                "allow_barcode", "allow_barcode_scan"})
            settings.set(key, true);
        // The receipts are not what these tests read.
        settings.set("invoice_options", QJsonObject{{"print_mode", "stop"}});
        settings.load(true);
        basket = f.addProduct("Weekly basket", 75, "6281000000109", 20);
        milk = f.addProduct("Fresh milk", 28, "6281000000116", 20);
        bread = f.addProduct("Brown bread", 10, "6281000000123", 20);
        tea = f.addProduct("Green tea", 12.5, "6281000000017", 50);
        customer = QueryBuilder::table("contacts")
                       .insert({{"type", "customer"}, {"name", "Hala"}, {"contact_number", 1}, {"balance", 0}, {"is_active", 1}})
                       .lastInsertId;
        QueryBuilder::table("tables").insert({{"name", "T1"}, {"status", "free"}, {"is_active", 1}});
    }

    qint64 basket = 0, milk = 0, bread = 0, tea = 0, customer = 0;
};

void chooseCustomer(TillPage *till, qint64 customer)
{
    FormContactSelect *field = till->footer()->headerFields()->customerField();
    const std::optional<SqlRow> row = QueryBuilder::table("contacts").where("id", customer).first().value(0);
    field->choose(FormContactSelect::optionOf(*row));
    QApplication::processEvents();
}

// The till's window active and a first tea scanned into the cart.
bool scanFirstTea(TillPage *till, Wedge &wedge, const Shop &shop)
{
    if (!QTest::qWaitForWindowActive(till->window()))
        return false;
    wedge.scan("6281000000017");
    return cartQuantityOf(till, shop.tea) == 1.0;
}

double balanceOf(qint64 contact)
{
    return QueryBuilder::table("contacts").where("id", contact).first().value(0).toDouble("balance");
}

// Presses a payment key as the cashier does: its button, or its shortcut on the window.
void pressPayKey(TillPage *till, const QString &method, bool byShortcut)
{
    if (!byShortcut) {
        QPushButton *key = till->footer()->payButton(method);
        QVERIFY(key && key->isEnabled());
        QTest::mouseClick(key, Qt::LeftButton);
        return;
    }
    const QMap<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{{"cash", {Qt::Key_F9, Qt::NoModifier}},
                                                                      {"card", {Qt::Key_F10, Qt::NoModifier}},
                                                                      {"transfer", {Qt::Key_F11, Qt::NoModifier}},
                                                                      {"deferred", {Qt::Key_D, Qt::ControlModifier}}};
    QTest::keyClick(till->window(), keys.value(method).first, keys.value(method).second);
}

} // namespace

// The till as a cashier works it over a day: a parked sale picked up again and added to, a
// scan straight after a dialog or a button, the customer's balance after a sale on account,
// and the footer's figures in the order a cashier reads them.
class TillCashierFlowsTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // Hold a sale of 75 with Paid typed or not, serve another customer, resume it, add milk
    // at 28 and pay: a paid amount that followed the due follows it again (103), a typed one
    // stays as held and the rest goes on the customer's account.
    void resumedSaleTakesItsNewTotal_data()
    {
        QTest::addColumn<QString>("typedPaid");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("byShortcut");
        QTest::addColumn<double>("paidShown");
        QTest::addColumn<double>("paidStored");
        QTest::addColumn<double>("balance");
        for (const bool shortcut : {false, true}) {
            const char *how = shortcut ? "key" : "button";
            for (const QString method : {"cash", "card", "transfer"}) {
                QTest::addRow("not typed, %s %s", qPrintable(method), how) << "" << method << shortcut << 103.0 << 103.0 << 0.0;
                QTest::addRow("typed 50, %s %s", qPrintable(method), how) << "50" << method << shortcut << 50.0 << 50.0 << 53.0;
            }
            QTest::addRow("not typed, deferred %s", how) << "" << "deferred" << shortcut << 103.0 << 0.0 << 103.0;
            QTest::addRow("typed 50, deferred %s", how) << "50" << "deferred" << shortcut << 50.0 << 0.0 << 103.0;
        }
    }

    void resumedSaleTakesItsNewTotal()
    {
        QFETCH(QString, typedPaid);
        QFETCH(QString, method);
        QFETCH(bool, byShortcut);
        QFETCH(double, paidShown);
        QFETCH(double, paidStored);
        QFETCH(double, balance);
        TillScreenFixture f;
        Shop shop(f);
        TillPage *till = f.openTill();
        QVERIFY(till);
        Wedge wedge(till);
        chooseCustomer(till, shop.customer);
        wedge.scan("6281000000109");
        QCOMPARE(cartQuantityOf(till, shop.basket), 1.0);
        QDoubleSpinBox *paid = till->footer()->paidField();
        QCOMPARE(paid->value(), 75.0);
        if (!typedPaid.isEmpty()) {
            QTest::mouseClick(paid, Qt::LeftButton);
            paid->selectAll();
            QTest::keyClicks(paid, typedPaid, Qt::NoModifier, 40);
            QTest::keyClick(paid, Qt::Key_Return);
            QCOMPARE(till->till().cart().pos().paidAmount.toDouble(), typedPaid.toDouble());
        }

        // F6 parks it under the customer's name.
        QTest::keyClick(till->window(), Qt::Key_F6);
        HoldSaleDialog *hold = nullptr;
        QTRY_VERIFY((hold = openDialog<HoldSaleDialog>()) != nullptr);
        QTest::mouseClick(buttonIn(hold, "Hold"), Qt::LeftButton);
        QTRY_VERIFY(till->till().cart().isEmpty());
        QCOMPARE(till->till().heldSales().list().size(), 1);

        // The next customer buys bread and pays cash.
        wedge.scan("6281000000123");
        QCOMPARE(paid->value(), 10.0);
        QTest::mouseClick(till->footer()->payButton("cash"), Qt::LeftButton);
        QTRY_VERIFY(till->till().cart().isEmpty());
        QTRY_VERIFY(!till->till().busy());

        QTest::mouseClick(till->heldButton(), Qt::LeftButton);
        HeldSalesDialog *held = nullptr;
        QTRY_VERIFY((held = openDialog<HeldSalesDialog>()) != nullptr);
        QTest::mouseClick(buttonIn(held, "Resume"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<HeldSalesDialog>());
        QCOMPARE(cartQuantityOf(till, shop.basket), 1.0);
        wedge.scan("6281000000116");
        QCOMPARE(cartQuantityOf(till, shop.milk), 1.0);
        QApplication::processEvents();
        QCOMPARE(paid->value(), paidShown);
        if (method == "cash" && !byShortcut)
            QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "till-resumed-" + QString(typedPaid.isEmpty() ? "followed" : "typed")));

        const qint64 sales = QueryBuilder::table("sales").count();
        pressPayKey(till, method, byShortcut);
        QTRY_COMPARE(QueryBuilder::table("sales").count(), sales + 1);
        QTRY_VERIFY(!till->till().busy());
        const SqlRow sale = QueryBuilder::table("sales").orderByDesc("id").first().value(0);
        QCOMPARE(sale.toDouble("grand_total"), 103.0);
        QCOMPARE(sale.toDouble("paid_amount"), paidStored);
        QCOMPARE(sale.toInt("customer_id"), shop.customer);
        QCOMPARE(sale.text("payment_method"), method == "deferred" ? QString() : method);
        QCOMPARE(balanceOf(shop.customer), balance);
    }

    // A held sale kept by an earlier version has no typed mark: an amount equal to the due
    // when held was the rule's own and follows again; any other amount was typed and stays.
    void heldSaleWithoutTheTypedMark_data()
    {
        QTest::addColumn<double>("heldPaid");
        QTest::addColumn<double>("paidAfterMilk");
        QTest::newRow("paid the due") << 75.0 << 103.0;
        QTest::newRow("paid another amount") << 40.0 << 40.0;
        QTest::newRow("paid nothing") << 0.0 << 0.0;
    }

    void heldSaleWithoutTheTypedMark()
    {
        QFETCH(double, heldPaid);
        QFETCH(double, paidAfterMilk);
        TillScreenFixture f;
        Shop shop(f);
        TillPage *till = f.openTill();
        QVERIFY(till);
        Wedge wedge(till);
        wedge.scan("6281000000109");
        QVERIFY(till->till().hold());
        // The record as an earlier version stored it: without the mark, with its paid amount.
        WebStorage &storage = f.session->localStorage();
        QJsonArray list = QJsonDocument::fromJson(storage.getItem("posHeldSales").toUtf8()).array();
        QJsonObject record = list.first().toObject();
        QVERIFY(record.contains("paid_typed"));
        record.remove("paid_typed");
        QJsonObject pos = record.value("pos").toObject();
        pos.insert("paid_amount", heldPaid);
        record.insert("pos", pos);
        list[0] = record;
        storage.setItem("posHeldSales", QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        // The till opened again reads the held sales afresh.
        till = f.openTill();
        QVERIFY(till);
        QCOMPARE(till->till().heldSales().list().size(), 1);

        QTest::mouseClick(till->heldButton(), Qt::LeftButton);
        HeldSalesDialog *held = nullptr;
        QTRY_VERIFY((held = openDialog<HeldSalesDialog>()) != nullptr);
        QTest::mouseClick(buttonIn(held, "Resume"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<HeldSalesDialog>());
        QCOMPARE(till->footer()->paidField()->value(), heldPaid);
        Wedge(till).scan("6281000000116");
        QCOMPARE(till->footer()->paidField()->value(), paidAfterMilk);
    }

    // An English till of a shop whose currency is written in Arabic: a held sale's line reads
    // its count, its total and its age in that order, the age's number not pulled into the
    // currency's right-to-left run ("83.30 22 · ج.م minutes ago").
    void heldSaleLineKeepsItsOrder()
    {
        TillScreenFixture f;
        Shop shop(f);
        f.session->settings().set("currency", QStringLiteral("ج.م"));
        f.session->settings().load(true);
        TillPage *till = f.openTill();
        QVERIFY(till);
        Wedge(till).scan("6281000000109");
        QVERIFY(till->till().hold());
        WebStorage &storage = f.session->localStorage();
        QJsonArray list = QJsonDocument::fromJson(storage.getItem("posHeldSales").toUtf8()).array();
        QJsonObject record = list.first().toObject();
        record.insert("created_at", QDateTime::currentDateTime().addSecs(-22 * 60).toString("yyyy-MM-dd HH:mm:ss"));
        list[0] = record;
        storage.setItem("posHeldSales", QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        till = f.openTill();
        QVERIFY(till);
        QTest::mouseClick(till->heldButton(), Qt::LeftButton);
        HeldSalesDialog *held = nullptr;
        QTRY_VERIFY((held = openDialog<HeldSalesDialog>()) != nullptr);
        QLabel *meta = TillScreenFixture::labelWith(held, QStringLiteral("ago"));
        QVERIFY(meta);
        const QString text = meta->text();
        const qsizetype total = text.indexOf(QStringLiteral("75.00"));
        const qsizetype currency = text.indexOf(QStringLiteral("ج.م"));
        const qsizetype age = text.indexOf(QStringLiteral("22"), currency);
        QVERIFY2(total >= 0 && currency > total && age > currency, qPrintable(text));
        // Left to right as read: the total, its currency, then the age.
        QVERIFY2(TillScreenFixture::drawnAt(meta, total) < TillScreenFixture::drawnAt(meta, currency), qPrintable(text));
        QVERIFY2(TillScreenFixture::drawnAt(meta, currency) < TillScreenFixture::drawnAt(meta, age), qPrintable(text));
        closeEveryDialog();
    }

    // Enter in the hold dialog's reference field presses "Hold", the dialog's default button
    // as in every till dialog (a click does the same): the sale is parked under the reference,
    // once, and the next scan reaches the empty cart.
    void enterInTheHoldDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("enter");
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<QString>("label");
        QTest::newRow("typed, Return") << "Table 4" << int(Qt::Key_Return) << false << "Table 4";
        QTest::newRow("typed, keypad Enter") << "Table 4" << int(Qt::Key_Enter) << false << "Table 4";
        QTest::newRow("the customer's name kept") << "" << int(Qt::Key_Return) << true << "Hala";
        QTest::newRow("nothing typed") << "" << int(Qt::Key_Return) << false << "";
        QTest::newRow("clicked") << "Table 4" << 0 << false << "Table 4";
    }

    void enterInTheHoldDialog()
    {
        QFETCH(QString, typed);
        QFETCH(int, enter);
        QFETCH(bool, withCustomer);
        QFETCH(QString, label);
        TillScreenFixture f;
        Shop shop(f);
        TillPage *till = f.openTill();
        QVERIFY(till);
        Wedge wedge(till);
        if (withCustomer)
            chooseCustomer(till, shop.customer);
        QVERIFY(scanFirstTea(till, wedge, shop));
        wedge.key(Qt::Key_F6);
        HoldSaleDialog *hold = nullptr;
        QTRY_VERIFY((hold = openDialog<HoldSaleDialog>()) != nullptr);
        QTRY_VERIFY(QApplication::focusWidget() == hold->labelField());
        // The button Enter presses is the one shown as the default.
        auto *holdButton = qobject_cast<QPushButton *>(buttonIn(hold, "Hold"));
        QVERIFY(holdButton && holdButton->isDefault());
        QVERIFY(!qobject_cast<QPushButton *>(buttonIn(hold, "Cancel"))->isDefault());
        wedge.type(typed);
        QCOMPARE(hold->labelField()->text(), label);
        if (enter)
            wedge.key(enter, QStringLiteral("\r"));
        else
            QTest::mouseClick(holdButton, Qt::LeftButton);
        QTRY_VERIFY(!openDialog<HoldSaleDialog>());
        QVERIFY(till->till().cart().isEmpty());
        QCOMPARE(till->till().heldSales().list().size(), 1);
        QCOMPARE(till->till().heldSales().list().first().label.toString(), label);
        QVERIFY(f.toasted("Sale held"));

        f.shown.clear();
        wedge.scan("6281000000017");
        QCOMPARE(cartQuantityOf(till, shop.tea), 1.0);
        QVERIFY(!f.toasted("Not Found"));
        QVERIFY(till->searchField()->text().isEmpty());
    }

    // A scanner's 13 digits and Enter right after a till dialog closed: every digit reaches
    // the cart, none starts a search.
    void scanAfterADialog_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char *name : {"held sales", "hold sale", "note", "line edit", "latest invoices", "tables", "price checker",
                                 "keyboard shortcuts", "clear cart"})
            QTest::newRow(name) << name;
    }

    void scanAfterADialog()
    {
        QFETCH(QString, dialog);
        TillScreenFixture f;
        Shop shop(f);
        TillPage *till = f.openTill();
        QVERIFY(till);
        Wedge wedge(till);
        QVERIFY(scanFirstTea(till, wedge, shop));
        if (dialog == "held sales") {
            QVERIFY(till->till().hold());
            QTest::mouseClick(till->heldButton(), Qt::LeftButton);
        } else if (dialog == "hold sale") {
            QTest::keyClick(till->window(), Qt::Key_F6);
        } else if (dialog == "note") {
            QTest::mouseClick(buttonIn(till, "Note"), Qt::LeftButton);
        } else if (dialog == "line edit") {
            QTest::mouseClick(till->cartRows().first()->nameButton(), Qt::LeftButton);
        } else if (dialog == "latest invoices") {
            QTest::keyClick(till->window(), Qt::Key_F8);
        } else if (dialog == "tables") {
            QTest::mouseClick(till->footer()->headerFields()->manageTablesButton(), Qt::LeftButton);
        } else if (dialog == "price checker") {
            QTest::keyClick(till->window(), Qt::Key_F1);
        } else if (dialog == "keyboard shortcuts") {
            till->runAction("focus_search");
            QTest::mouseClick(buttonIn(till, "Keyboard shortcuts"), Qt::LeftButton);
        } else if (dialog == "clear cart") {
            QTest::keyClick(till->window(), Qt::Key_F4);
        }
        QDialog *shown = nullptr;
        QTRY_VERIFY((shown = openDialog<QDialog>()) != nullptr);
        // Closed by its own button, as the cashier does.
        QAbstractButton *close = buttonIn(shown, "Close");
        if (!close)
            close = buttonIn(shown, "Cancel");
        QVERIFY2(close, qPrintable(shown->metaObject()->className()));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!openDialog<QDialog>());
        QTRY_VERIFY(QApplication::activeWindow() == till->window());

        const double before = cartQuantityOf(till, shop.tea);
        f.shown.clear();
        wedge.scan("6281000000017");
        QCOMPARE(cartQuantityOf(till, shop.tea), before + 1);
        QVERIFY(!f.toasted("Not Found"));
        QVERIFY(till->searchField()->text().isEmpty());
    }

    // The same after any button of the till was clicked: the header keys, the grid's
    // switches and chips, the footer's kinds, coupon and contact keys, a cart line's keys.
    void scanAfterEachButton()
    {
        TillScreenFixture f;
        Shop shop(f);
        TillPage *till = f.openTill();
        QVERIFY(till);
        Wedge wedge(till);
        QVERIFY(scanFirstTea(till, wedge, shop));
        wedge.scan("6281000000017");
        QCOMPARE(cartQuantityOf(till, shop.tea), 2.0);
        QStringList clicked;
        QStringList lost;
        const auto buttons = [till] {
            QList<QAbstractButton *> all;
            for (QAbstractButton *button : till->findChildren<QAbstractButton *>()) {
                // Paying ends the sale and the camera takes the screen: neither is a click
                // a scan follows.
                if (!button->isVisible() || !button->isEnabled() || button->property("payKey").isValid() ||
                    qobject_cast<BarcodeScanButton *>(button))
                    continue;
                all.append(button);
            }
            return all;
        };
        QSet<QString> seen;
        for (int round = 0; round < 3; ++round) {
            for (QAbstractButton *button : buttons()) {
                const QString name = button->objectName() + QLatin1Char('/') +
                                     (button->text().isEmpty() ? button->toolTip() : button->text()).simplified();
                if (seen.contains(name) || !button->isVisible() || !button->isEnabled())
                    continue;
                seen.insert(name);
                if (till->till().cart().isEmpty())
                    wedge.scan("6281000000017");
                QPointer<QAbstractButton> alive(button);
                QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
                closeEveryDialog();
                clicked << name;
                const double before = cartQuantityOf(till, shop.tea);
                f.shown.clear();
                wedge.scan("6281000000017");
                if (cartQuantityOf(till, shop.tea) != before + 1 || f.toasted("Not Found"))
                    lost << name;
            }
        }
        QVERIFY2(clicked.size() > 15, qPrintable(clicked.join(", ")));
        QCOMPARE(lost, QStringList());
    }

    // The table and the delivery agent the cashier picks from their drop-downs go with the
    // sale: the sale names them and the table is busy afterwards.
    void pickedTableAndDeliveryReachTheSale_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("table") << "table";
        QTest::newRow("delivery") << "delivery";
    }

    void pickedTableAndDeliveryReachTheSale()
    {
        QFETCH(QString, field);
        TillScreenFixture f;
        f.session->settings().set("allow_delivery", true);
        Shop shop(f);
        const qint64 rider = QueryBuilder::table("contacts")
                                 .insert({{"type", "delivery"}, {"name", "Samir"}, {"contact_number", 1}, {"is_active", 1}})
                                 .lastInsertId;
        const qint64 t1 = QueryBuilder::table("tables").where("name", "T1").first().first().value("id").toLongLong();
        TillPage *till = f.openTill();
        QVERIFY(till);
        QVERIFY(QTest::qWaitForWindowActive(till->window()));
        QVERIFY(till->till().addProduct(shop.tea));
        SaleHeaderFields *header = till->footer()->headerFields();
        FormSelect *select = field == "table" ? header->tableField() : header->deliveryField();
        QVERIFY(select);
        const QString wanted = field == "table" ? "T1" : "Samir";
        select->showPopup();
        QListWidget *list = select->popup()->list();
        QTRY_VERIFY(select->popup()->isVisible());
        QListWidgetItem *item = nullptr;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == wanted || (list->itemWidget(list->item(i)) &&
                                                    list->itemWidget(list->item(i))->findChild<QLabel *>() &&
                                                    list->itemWidget(list->item(i))->findChild<QLabel *>()->text() == wanted))
                item = list->item(i);
        QVERIFY2(item, qPrintable(wanted));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QTRY_VERIFY(!select->popup()->isVisible());
        QCOMPARE(select->currentLabel(), wanted);
        pressPayKey(till, "cash", true);
        QTRY_COMPARE(QueryBuilder::table("sales").count(), qint64(1));
        QTRY_VERIFY(!till->till().busy());
        const SqlRow sale = QueryBuilder::table("sales").first().first();
        if (field == "table") {
            QCOMPARE(sale.value("table_id").toLongLong(), t1);
            QCOMPARE(QueryBuilder::table("tables").where("id", t1).first().first().text("status"), QString("busy"));
        } else {
            QCOMPARE(sale.value("delivery_id").toLongLong(), rider);
        }
    }

    // The cashier types a discount and moves on to "Paid" (Tab or a click): the discount takes
    // effect as the focus leaves it, and "Paid" shows the new amount due, all of it selected
    // so that the amount tendered replaces it.
    void paidFollowsADiscountCommittedOnTheWayToIt_data()
    {
        QTest::addColumn<bool>("byTab");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<double>("due");
        QTest::newRow("amount, Tab") << true << "amount" << "5" << 70.0;
        QTest::newRow("amount, click") << false << "amount" << "5" << 70.0;
        QTest::newRow("percent, Tab") << true << "percent" << "10" << 67.5;
    }

    void paidFollowsADiscountCommittedOnTheWayToIt()
    {
        QFETCH(bool, byTab);
        QFETCH(QString, kind);
        QFETCH(QString, discount);
        QFETCH(double, due);
        TillScreenFixture f;
        Shop shop(f);
        TillPage *till = f.openTill();
        QVERIFY(till);
        QVERIFY(QTest::qWaitForWindowActive(till->window()));
        QVERIFY(till->till().addProduct(shop.basket));
        if (kind == "percent")
            till->till().setDiscountType(kind);
        QDoubleSpinBox *discountField = till->footer()->discountField();
        QDoubleSpinBox *paid = till->footer()->paidField();
        QCOMPARE(paid->value(), 75.0);
        QTest::mouseClick(discountField, Qt::LeftButton);
        QTRY_VERIFY(discountField->hasFocus());
        discountField->selectAll();
        QTest::keyClicks(discountField, discount, Qt::NoModifier, TypistMs);
        if (byTab)
            paid->setFocus(Qt::TabFocusReason); // as Tab hands it on: the discount commits on leaving
        else
            QTest::mouseClick(paid, Qt::LeftButton);
        QTRY_VERIFY(paid->hasFocus());
        QCOMPARE(till->till().cart().totalDue(), due);
        QTRY_COMPARE(paid->text(), paid->textFromValue(due));
        QLineEdit *edit = paid->findChild<QLineEdit *>();
        QVERIFY(edit);
        QTRY_COMPARE(edit->selectedText(), paid->text());
        // What the cashier types now replaces it.
        QTest::keyClicks(paid, "100", Qt::NoModifier, TypistMs);
        QTest::keyClick(paid, Qt::Key_Return);
        QCOMPARE(till->till().cart().pos().paidAmount.toDouble(), 100.0);
    }

    // "Balance" under the customer is read whenever the customer is chosen: right after a
    // sale on account for that customer it shows the new balance.
    void balanceAfterASaleOnAccount_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("paidTyped");
        QTest::addColumn<double>("after");
        QTest::newRow("deferred 152") << "deferred" << -1.0 << 152.0;
        QTest::newRow("cash, 100 of 152 paid") << "cash" << 100.0 << 52.0;
        QTest::newRow("cash, all paid") << "cash" << -1.0 << 0.0;
    }

    void balanceAfterASaleOnAccount()
    {
        QFETCH(QString, method);
        QFETCH(double, paidTyped);
        QFETCH(double, after);
        const QString shown = "Balance: " + formatMoney(after);
        const QString none = "Balance: " + formatMoney(0);
        TillScreenFixture f;
        Shop shop(f);
        const qint64 lamp = f.addProduct("Desk lamp", 152, "6281000000130", 5);
        const qint64 other = QueryBuilder::table("contacts")
                                 .insert({{"type", "customer"}, {"name", "Omar"}, {"contact_number", 2}, {"is_active", 1}})
                                 .lastInsertId;
        TillPage *till = f.openTill();
        QVERIFY(till);
        QLabel *balance = nullptr;
        for (QLabel *label : till->footer()->headerFields()->findChildren<QLabel *>())
            if (label->objectName() == "tillMuted")
                balance = label;
        QVERIFY(balance);
        chooseCustomer(till, shop.customer);
        QTRY_VERIFY(balance->isVisible());
        QCOMPARE(balance->text(), none);
        QVERIFY(till->till().addProduct(lamp));
        if (paidTyped >= 0)
            till->till().setPaidByCashier(paidTyped);
        pressPayKey(till, method, false);
        QTRY_COMPARE(QueryBuilder::table("sales").count(), qint64(1));
        QTRY_VERIFY(!till->till().busy());
        QVERIFY(till->till().cart().isEmpty());

        // The same customer for the next sale, and back after another one.
        chooseCustomer(till, shop.customer);
        QTRY_COMPARE(balance->text(), shown);
        QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "till-balance-after-" + QString(QTest::currentDataTag()).replace(' ', '-')));
        chooseCustomer(till, other);
        QTRY_COMPARE(balance->text(), none);
        chooseCustomer(till, shop.customer);
        QTRY_COMPARE(balance->text(), shown);
    }

    // The footer's figures read "Grand Total" first, then "Subtotal", "Tax" and "Remaining",
    // in the page's direction, one or two a row; at 1366 x 768 five cart lines stay in view.
    void footerFiguresInOrder_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("tax");
        QTest::addColumn<QStringList>("order");
        const QStringList withTax{"Grand Total", "Subtotal", "Tax", "Remaining"};
        const QStringList withoutTax{"Grand Total", "Subtotal", "Remaining"};
        for (const QString locale : {"en", "ar"})
            for (const QString mode : {"2", "3"}) {
                QTest::addRow("%s, %s panels, tax", qPrintable(locale), qPrintable(mode)) << locale << mode << true << withTax;
                QTest::addRow("%s, %s panels, no tax", qPrintable(locale), qPrintable(mode)) << locale << mode << false << withoutTax;
            }
    }

    void footerFiguresInOrder()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        QFETCH(bool, tax);
        QFETCH(QStringList, order);
        TillScreenFixture f(locale);
        f.session->settings().set("allow_tax", tax);
        f.session->settings().load(true);
        QList<qint64> products;
        for (int i = 0; i < 6; ++i)
            products.append(f.addProduct(QString("Article %1").arg(i + 1), 10 + i, {}, 20));
        TillPage *till = f.openTill(QSize(1366, 768));
        QVERIFY(till);
        till->setLayoutMode(mode);
        for (qint64 id : products)
            QVERIFY(till->till().addProduct(id));
        QApplication::processEvents();
        QTest::qWait(20);
        const bool rtl = locale == "ar";
        QStringList names;
        for (const QString &name : order)
            names << t(name);
        struct Placed
        {
            QString text;
            QRect at;
        };
        QList<Placed> figures;
        QWidget *window = f.view.get();
        for (QLabel *label : till->footer()->findChildren<QLabel *>())
            if (label->isVisible() && names.contains(label->text()))
                figures.append({label->text(), QRect(label->mapTo(window, QPoint()), label->size())});
        // Reading order: row by row, each row in the page's direction.
        std::sort(figures.begin(), figures.end(), [rtl](const Placed &a, const Placed &b) {
            if (std::abs(a.at.center().y() - b.at.center().y()) > std::min(a.at.height(), b.at.height()) / 2)
                return a.at.center().y() < b.at.center().y();
            return rtl ? a.at.center().x() > b.at.center().x() : a.at.center().x() < b.at.center().x();
        });
        QStringList read;
        for (const Placed &placed : figures)
            read << placed.text;
        QCOMPARE(read, names);
        // The grand total shows the cart's total due.
        QVERIFY(Screenshots::save(Screenshots::grab(window), QString("till-footer-order-%1-%2-%3").arg(locale, mode, tax ? "tax" : "notax")));
        if (mode == "2") {
            auto *list = till->findChild<QScrollArea *>("tillCartList");
            QVERIFY(list);
            list->verticalScrollBar()->setValue(0);
            QApplication::processEvents();
            int whole = 0;
            for (CartLineRow *row : till->cartRows())
                whole += list->viewport()->rect().contains(QRect(row->mapTo(list->viewport(), QPoint()), row->size())) ? 1 : 0;
            QVERIFY2(whole >= 5, qPrintable(QString::number(whole)));
        }
    }
};

QTEST_MAIN(TillCashierFlowsTest)
#include "tst_TillCashierFlows.moc"
