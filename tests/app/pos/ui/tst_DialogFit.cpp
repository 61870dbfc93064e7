/*
 * Runs three data-driven tests against a till built afresh by TillScreenFixture for every row. The
 * fit test builds a dialog by name from the table in dialogs(), shows it over the till on one of
 * two simulated screens and compares its geometry with that screen's available area. The two key
 * tests send hand-stamped key presses straight to a widget, so the gap between keys lives only in
 * the time stamps and no real time passes. main() has to describe the screens to Qt before the
 * application object exists, because the fit test picks them by index.
 */
#include "TillScreenFixture.h"

#include "app/catalog/ui/ProductFormDialog.h"
#include "app/contacts/ui/ContactForm.h"
#include "app/operations/ShiftStore.h"
#include "app/operations/ui/CloseShiftDialog.h"
#include "app/operations/ui/InstallmentPlanDialog.h"
#include "app/operations/ui/StartShiftDialog.h"
#include "app/pos/ui/HeldSalesDialog.h"
#include "app/pos/ui/HoldSaleDialog.h"
#include "app/pos/ui/LineEditDialog.h"
#include "app/pos/ui/RecentInvoicesDialog.h"
#include "app/pos/ui/ShortcutListDialog.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/FormNumber.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <functional>

namespace {

using Opener = std::function<QDialog *(TillScreenFixture &, TillPage *)>;

// Every push button of the dialog that is shown lies inside the screen's free area.
QStringList buttonsOffScreen(QDialog *dialog, const QRect &available)
{
    // Collects what is outside instead of returning a bool, so a failed comparison with an empty
    // list prints the frame's rectangle or the button texts.
    QStringList off;
    if (!available.contains(dialog->frameGeometry()))
        off.append(QStringLiteral("the dialog %1").arg(QDebug::toString(dialog->frameGeometry())));
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        // isVisible() stays true for a widget scrolled out of view, so buttons inside a scrolling
        // body could be reported wrongly. Only those whose direct parent has an object name
        // starting with "dialog" are measured; a button placed under any other parent is silently
        // skipped.
        if (!button->isVisible() || button->window() != dialog || !button->parentWidget()->objectName().startsWith("dialog"))
            continue;
        // A widget's own position is relative to its parent, while the available area is in
        // desktop coordinates, where the second screen starts at x = 1366.
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!available.contains(shown))
            off.append(button->text());
    }
    return off;
}

// A key press as the window system delivers it: with its time stamp.
void pressAt(QWidget *target, int key, const QString &text, quint64 stamp)
{
    // sendEvent() delivers synchronously, so the event can live on the stack. The constructor
    // leaves the stamp at 0, so it has to be set before sending.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    event.setTimestamp(stamp);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Dialogs on a laptop screen: whatever their content, the buttons stay in view and the body
// scrolls; a scan into an open confirmation does not answer it.
class DialogFitTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void buttonsStayOnScreen_data()
    {
        QTest::addColumn<int>("screenIndex");
        QTest::addColumn<QString>("dialog");
        const QMap<QString, Opener> openers = dialogs();
        // The index must match the order of the screens in main(): 0 is 768 high, 1 is 728. The
        // size in the row name is only a label. Nine dialogs on two screens give 18 rows.
        for (int screen : {0, 1})
            for (const QString &name : openers.keys())
                QTest::addRow("%s %dx%d", qPrintable(name), 1366, screen == 0 ? 768 : 728) << screen << name;
    }

    void buttonsStayOnScreen()
    {
        QFETCH(int, screenIndex);
        QFETCH(QString, dialog);
        QScreen *screen = QGuiApplication::screens().value(screenIndex);
        QVERIFY(screen);
        TillScreenFixture f;
        SettingStore &settings = f.session->settings();
        // Switched on before the page and the dialog are built, so that whatever depends on these
        // settings is already there when the layout is measured.
        for (const char *key : {"allow_shift", "allow_stock", "allow_tax", "allow_wholesale_price", "allow_modifier", "allow_installment_plans",
                                "allow_barcode", "allow_sku", "allow_category", "allow_brand", "allow_warranty", "allow_expiry",
                                "allow_variation_attribute", "allow_payment_deferred", "allow_marketers", "allow_delivery"})
            settings.set(key, true);
        f.show(screen->geometry().size());
        // The till moves to the screen under test before the dialog is created over it; otherwise
        // the dialog could open on the first screen and be measured against the second.
        f.view->setScreen(screen);
        f.view->move(screen->geometry().topLeft());
        QVERIFY(f.session->router().push(QStringLiteral("pos.modern")));
        QApplication::processEvents();
        TillPage *till = f.page<TillPage>();
        QVERIFY(till);
        // An opener returns null when its cart could not be filled, which the next check turns
        // into a failure. The name always finds an entry, since the rows were made from the same
        // map.
        QDialog *shown = dialogs().value(dialog)(f, till);
        QVERIFY(shown);
        shown->show();
        QApplication::processEvents();
        QTest::qWait(20);
        const QRect available = screen->availableGeometry();
        QCOMPARE(buttonsOffScreen(shown, available), QStringList());
        if (auto *close = qobject_cast<CloseShiftDialog *>(shown)) {
            // Counting the cash opens the comparison under it.
            close->countedField()->lineEdit()->setText("125.50");
            // Gives the layout time to grow before measuring again: a dialog that fitted when it
            // opened must still fit once the comparison is showing.
            QTest::qWait(50);
            QCOMPARE(buttonsOffScreen(shown, available), QStringList());
        }
        // The height in the name keeps the pictures of the two screens apart, as in
        // "dialog-fit-close shift-728".
        QVERIFY(Screenshots::save(Screenshots::grab(shown), QString("dialog-fit-%1-%2").arg(dialog).arg(available.height())));
        shown->close();
    }

    // A scanner's burst ends with Enter at its own speed; that Enter must not press the
    // confirmation's button. A person's Enter, or a slow one, still answers it.
    void scannerEnterDoesNotAnswerAConfirmation_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("danger");
        // -1 means that neither callback ran. It cannot be mistaken for an answer, because
        // Rejected is 0 and Accepted is 1.
        QTest::addColumn<int>("answer");
        QTest::newRow("scan, danger") << 12 << true << -1;
        QTest::newRow("scan, plain") << 12 << false << -1;
        QTest::newRow("typing, danger: Enter cancels") << 150 << true << int(QDialog::Rejected);
        QTest::newRow("typing, plain: Enter accepts") << 150 << false << int(QDialog::Accepted);
    }

    void scannerEnterDoesNotAnswerAConfirmation()
    {
        QFETCH(int, gapMs);
        QFETCH(bool, danger);
        QFETCH(int, answer);
        TillScreenFixture f;
        f.show(QSize(1366, 768));
        ConfirmOptions options;
        options.header = "Danger Zone";
        options.message = "Clear the current cart?";
        options.acceptLabel = "Clear";
        options.danger = danger;
        int result = -1;
        ConfirmDialog *dialog = ConfirmDialog::ask(f.view.get(), options, [&] { result = QDialog::Accepted; }, [&] { result = QDialog::Rejected; });
        QApplication::processEvents();
        // Turns null if the dialog is deleted, so the final check can tell a closed dialog from
        // one still waiting.
        QPointer<ConfirmDialog> alive(dialog);
        QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        // The start value is arbitrary; only the differences count. At 12 ms the thirteenth digit
        // is stamped 100156 and Enter 100168; at 150 ms they are 101950 and 102100.
        quint64 stamp = 100000;
        for (const QChar c : QString("6281000000017")) {
            stamp += gapMs;
            pressAt(target, Qt::Key_0 + c.digitValue(), c, stamp);
        }
        stamp += gapMs;
        // The focus is read again because the digits may have moved it.
        pressAt(alive->focusWidget() ? alive->focusWidget() : alive.data(), Qt::Key_Return, "\r", stamp);
        QApplication::processEvents();
        QCOMPARE(result, answer);
        if (answer == -1)
            QVERIFY(alive && alive->isVisible());
    }

    // The start-shift prompt opens as the till opens, often while the first product is being
    // scanned. A scan that lands in the opening balance is held back whole: no shift starts
    // and the field holds its 0 again, so the next Enter cannot start the shift with a
    // balance of 6,290,000,100,000. Typing is typing, even at a brisk pace.
    void scanIntoTheOpeningBalance_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QString>("fieldAfter");
        // An invalid QVariant means that no shift may start; a valid one is the balance the new
        // shift must hold.
        QTest::addColumn<QVariant>("opening");
        QTest::newRow("scan") << "6290000100000" << 12 << "0" << QVariant();
        // Three digits, as many as in the typed rows, so the speed of the keys and not their
        // number must decide.
        QTest::newRow("short scan") << "629" << 12 << "0" << QVariant();
        QTest::newRow("typed") << "100" << 150 << "100" << QVariant(100.0);
        QTest::newRow("typed briskly") << "250" << 80 << "250" << QVariant(250.0);
    }

    void scanIntoTheOpeningBalance()
    {
        QFETCH(QString, keys);
        QFETCH(int, gapMs);
        QFETCH(QString, fieldAfter);
        QFETCH(QVariant, opening);
        TillScreenFixture f;
        f.show(QSize(1366, 768));
        f.session->settings().set("allow_shift", true);
        auto &shifts = f.session->store<ShiftStore>();
        bool answered = false;
        // Registered before the prompt is mounted. The callback is expected to run only in the
        // rows where a shift starts.
        shifts.requireActive([&](bool) { answered = true; });
        StartShiftDialog *dialog = StartShiftDialog::mount(*f.session, f.view.get());
        QTRY_VERIFY(dialog->isVisible());
        QLineEdit *field = dialog->openingField()->lineEdit();
        // The keys are sent to this field directly, so this check is what proves that a real scan
        // would land there too.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        quint64 stamp = 100000;
        for (const QChar c : keys) {
            stamp += gapMs;
            pressAt(field, Qt::Key_0 + c.digitValue(), c, stamp);
        }
        stamp += gapMs;
        pressAt(field, Qt::Key_Return, "\r", stamp);
        QApplication::processEvents();
        QCOMPARE(field->text(), fieldAfter);
        const std::optional<SqlRow> active = shifts.loadActiveShift();
        // Asks the store and not the dialog, so a shift started behind a prompt that is still open
        // would be noticed.
        QCOMPARE(active.has_value(), opening.isValid());
        if (active)
            QCOMPARE(active->value("opening_balance").toDouble(), opening.toDouble());
        QCOMPARE(answered, opening.isValid());
        if (!opening.isValid())
            QVERIFY(dialog->isVisible());
        dialog->reject();
    }

private:
    // Each entry prepares the data its dialog needs and returns it without showing it. Building
    // the map runs none of them, so both the row names and the test can call this freely.
    static QMap<QString, Opener> dialogs()
    {
        return {
            {"product form", [](TillScreenFixture &f, TillPage *till) -> QDialog * {
                 return new ProductFormDialog(*f.session, {std::nullopt, QStringLiteral("Rice"), {}}, till);
             }},
            {"customer form", [](TillScreenFixture &f, TillPage *till) -> QDialog * { return new ContactForm(*f.session, std::nullopt, till); }},
            {"close shift", [](TillScreenFixture &f, TillPage *till) -> QDialog * {
                 // The dialog needs an open shift to close, here one with an opening balance of 0.
                 f.session->store<ShiftStore>().start(0);
                 return new CloseShiftDialog(*f.session, till);
             }},
            {"installment plan", [](TillScreenFixture &f, TillPage *till) -> QDialog * {
                 return new InstallmentPlanDialog(*f.session, std::nullopt, till);
             }},
            {"line dialog", [](TillScreenFixture &f, TillPage *till) -> QDialog * {
                 // Puts one line in the cart, so that index 0 passed to the dialog below exists.
                 if (!till->till().addProduct(f.addProduct("Rice", 45, "900045", 20)))
                     return nullptr;
                 return new LineEditDialog(till->till(), 0, till);
             }},
            {"held sales", [](TillScreenFixture &f, TillPage *till) -> QDialog * {
                 // Parks fourteen one-line sales, "Table 1" to "Table 14", to give the dialog a
                 // long list.
                 for (int i = 0; i < 14; ++i) {
                     if (!till->till().addProduct(f.addProduct(QString("Item %1").arg(i), 5 + i, {}, -1)))
                         return nullptr;
                     till->till().hold(QString("Table %1").arg(i + 1));
                 }
                 return new HeldSalesDialog(till->till(), till);
             }},
            {"hold sale", [](TillScreenFixture &, TillPage *till) -> QDialog * { return new HoldSaleDialog(till); }},
            {"recent invoices", [](TillScreenFixture &f, TillPage *till) -> QDialog * { return new RecentInvoicesDialog(*f.session, till); }},
            {"shortcuts", [](TillScreenFixture &f, TillPage *till) -> QDialog * { return new ShortcutListDialog(*f.session, till); }},
        };
    }
};

// Written by hand in place of QTEST_MAIN, which would create the application before the platform
// could be configured.
int main(int argc, char *argv[])
{
    // Two laptop screens side by side: one whole, one less a taskbar's height.
    QTemporaryDir dir;
    const QString config = dir.filePath("screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The second screen begins at x = 1366, where the first ends, so the two do not overlap.
    // Without frame margins a dialog's frame geometry is just its content.
    file.write(R"({"windowFrameMargins": false, "screens": [
        {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "taskbar", "x": 1366, "y": 0, "width": 1366, "height": 728, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing flushes the buffered text to disk; the platform plugin reads the file while
    // QApplication is being constructed.
    file.close();
    // Has to come before QApplication, which picks its platform plugin from this variable on
    // construction.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toUtf8());
    QApplication app(argc, argv);
    DialogFitTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DialogFit.moc"
