/*
 * Sends timed key presses into five purchase, product and return dialogs and checks what a barcode
 * scanner, a fast typist and a slow person leave behind. A seeded shop supplies the records; a
 * table of function objects opens a dialog, finds its fields and writes its state as one string.
 * The key sender stamps events with made-up times, so pace is simulated, not waited for. Further
 * tests cover a pack unit's code in the purchase form and Enter in a confirmation. The shop must
 * be built before a dialog and outlive it, since dialogs work on its session.
 */
#include "app/catalog/ui/ComboSection.h"
#include "app/catalog/ui/ProductFormDialog.h"
#include "app/contacts/ui/ContactsRoutes.h"
#include "app/data/QueryBuilder.h"
#include "app/pos/SaleRecords.h"
#include "app/purchases/PurchaseStore.h"
#include "app/purchases/ui/PurchaseFormDialog.h"
#include "app/purchases/ui/PurchaseLinesModel.h"
#include "app/purchases/ui/PurchaseRefundDialog.h"
#include "app/sales/ui/RefundDialog.h"
#include "app/sales/ui/RefundWithoutInvoiceDialog.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/FormField.h"
#include "app/shell/ui/QuantityStepper.h"
#include "app/shell/ui/ToastService.h"
#include "app/i18n/Translator.h"
#include "support/ScreenFixture.h"
#include "support/WidgetTestCase.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// A shop with two products, a received purchase of both and a sale of both: every dialog
// that takes a scan has something to find.
class ScanShop : public ScreenFixture
{
public:
    explicit ScanShop(const QString &locale = QStringLiteral("en")) : ScreenFixture(locale)
    {
        registerContactsPages();
        signInOnboardedAdmin();
        session->settings().set("allow_barcode", true);
        session->settings().load(true);
        tea = addProduct("Green tea", "6281000000017");
        cups = addProduct("Paper cups", "6281000000024");
        PurchaseForm form;
        for (const qint64 product : {tea, cups}) {
            PurchaseLine line;
            line.productId = product;
            line.quantity = 5;
            line.unitCost = 2;
            form.lines.append(line);
        }
        form.status = QStringLiteral("received");
        form.paidAmount = 20;
        form.paymentMethod = QStringLiteral("cash");
        purchase = session->store<PurchaseStore>().createOrUpdate(form).value("id").toLongLong();
        // The sale is written straight to its tables, so nothing works out the totals: they must
        // be kept in step by hand with the items below, 2 of each product at 5, which is 10 a line
        // and 20 in all.
        sale = QueryBuilder::table("sales")
                   .insert({{"invoice_number", 7}, {"status", "completed"}, {"invoice_date", "2026-03-01 10:00:00"},
                            {"subtotal", 20}, {"grand_total", 20}, {"paid_amount", 20}, {"payment_method", "cash"}})
                   .lastInsertId;
        for (const qint64 product : {tea, cups})
            QueryBuilder::table("sale_items")
                .insert({{"sale_id", sale}, {"product_id", product}, {"quantity", 2}, {"unit_price", 5}, {"unit_cost", 2},
                         {"line_total", 10}});
    }

    static qint64 addProduct(const QString &name, const QString &barcode)
    {
        return QueryBuilder::table("products")
            .insert({{"name", name}, {"product_type", "single"}, {"sale_price", 5}, {"cost_price", 2}, {"allow_stock", 1},
                     {"barcode", barcode}, {"is_active", 1}})
            .lastInsertId;
    }

    // An id that is neither product gives an empty name, so a wrong product shows up as " x1" in
    // the state string and fails the comparison instead of being passed over.
    QString nameOf(const QVariant &product) const
    {
        return product.toLongLong() == tea ? QStringLiteral("Green tea") : product.toLongLong() == cups ? QStringLiteral("Paper cups") : QString();
    }

    qint64 tea = 0;
    qint64 cups = 0;
    qint64 purchase = 0;
    qint64 sale = 0;
};

// One dialog under test: how it opens, where the code field and a text field are, and what
// it holds afterwards, written out so a table can compare it.
struct Dialog
{
    std::function<QDialog *(ScanShop &)> open;
    // Only the name "code" is special: it gives the field that takes scans, and whatever else is
    // asked for gives the dialog's text field. The result is null when that field is not found,
    // which the test checks before typing.
    std::function<QWidget *(QDialog *, const QString &field)> field;
    std::function<QString(ScanShop &, QDialog *)> state;
};

QString quantity(double value)
{
    return QString::number(value);
}

QString textOf(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *area = qobject_cast<QPlainTextEdit *>(widget))
        return area->toPlainText();
    return {};
}

QWidget *formField(QDialog *dialog, const QString &name)
{
    for (FormField *field : dialog->findChildren<FormField *>())
        if (field->name() == name) {
            if (auto *area = field->findChild<QPlainTextEdit *>())
                return area;
            return field->findChild<QLineEdit *>();
        }
    return nullptr;
}

qint64 rowsOf(const char *table)
{
    return QueryBuilder::table(table).count();
}

// Builds the table anew on each call. The functions capture nothing, so an entry copied out of the
// map stays usable after the map is gone. A name that is not in the map gives an entry with empty
// functions, which must not be called; the names in the test data have to match these keys
// exactly.
QMap<QString, Dialog> dialogs()
{
    QMap<QString, Dialog> all;
    all["purchase"] = {
        [](ScanShop &f) -> QDialog * { return new PurchaseFormDialog(*f.session); },
        [](QDialog *d, const QString &field) -> QWidget * {
            return field == "code" ? static_cast<PurchaseFormDialog *>(d)->codeEntry() : formField(d, "invoice_number");
        },
        [](ScanShop &f, QDialog *d) {
            auto *form = static_cast<PurchaseFormDialog *>(d);
            QStringList lines;
            for (int row = 0; row < form->lines()->rowCount(); ++row)
                if (const PurchaseLine &line = form->lines()->entry(row).line; line.productId != 0)
                    lines << f.nameOf(line.productId) + " x" + quantity(line.quantity);
            // The three strings go in with one call, so a percent sign in one is not taken for the
            // marker of another; the count then fills %4. The shop's own purchase is taken off, so
            // "saved 0" means that no purchase was stored by the dialog.
            return QString("%1 | code '%2' | text '%3' | saved %4")
                .arg(lines.join(", "), form->codeEntry()->text(), textOf(formField(d, "invoice_number")))
                .arg(rowsOf("purchases") - 1);
        }};
    all["combo"] = {
        [](ScanShop &f) -> QDialog * {
            auto *form = new ProductFormDialog(*f.session, {});
            form->field("product_type")->setValue("combo");
            return form;
        },
        [](QDialog *d, const QString &field) -> QWidget * {
            return field == "code" ? d->findChild<QLineEdit *>("componentScan") : formField(d, "name");
        },
        [](ScanShop &f, QDialog *d) {
            auto *form = static_cast<ProductFormDialog *>(d);
            QStringList rows;
            for (const ComboComponentRow &row : form->combo()->rows())
                if (!row.productId.isNull())
                    rows << f.nameOf(row.productId) + " x" + quantity(row.quantity);
            return QString("%1 | code '%2' | text '%3' | saved %4")
                .arg(rows.join(", "), d->findChild<QLineEdit *>("componentScan")->text(), textOf(formField(d, "name")))
                .arg(rowsOf("products") - 2);
        }};
    all["sales return"] = {
        [](ScanShop &f) -> QDialog * { return new RefundWithoutInvoiceDialog(*f.session); },
        [](QDialog *d, const QString &field) -> QWidget * {
            return field == "code" ? static_cast<RefundWithoutInvoiceDialog *>(d)->codeField() : formField(d, "notes");
        },
        [](ScanShop &f, QDialog *d) {
            auto *dialog = static_cast<RefundWithoutInvoiceDialog *>(d);
            QStringList lines;
            for (const RefundWithoutInvoiceDialog::Line &line : dialog->lines())
                if (line.product)
                    lines << f.nameOf(line.product->row.value("id")) + " x" + quantity(line.quantity);
            return QString("%1 | code '%2' | text '%3' | saved %4")
                .arg(lines.join(", "), dialog->codeField()->text(), textOf(formField(d, "notes")))
                .arg(rowsOf("sale_returns"));
        }};
    all["sale's return"] = {
        [](ScanShop &f) -> QDialog * { return new RefundDialog(*f.session, SaleRecords::findWithJoins(f.sale).first()); },
        [](QDialog *d, const QString &field) -> QWidget * {
            return field == "code" ? static_cast<RefundDialog *>(d)->searchField() : formField(d, "notes");
        },
        [](ScanShop &, QDialog *d) {
            auto *dialog = static_cast<RefundDialog *>(d);
            QStringList lines;
            for (int line = 0; line < dialog->lineCount(); ++line)
                if (dialog->stepper(line)->value() > 0)
                    lines << QString("line %1 x%2").arg(line).arg(quantity(dialog->stepper(line)->value()));
            return QString("%1 | code '%2' | text '%3' | saved %4")
                .arg(lines.join(", "), dialog->searchField()->text(), textOf(formField(d, "notes")))
                .arg(rowsOf("sale_returns"));
        }};
    all["purchase return"] = {
        [](ScanShop &f) -> QDialog * { return new PurchaseRefundDialog(*f.session, *PurchaseStore::findWithJoins(f.purchase)); },
        [](QDialog *d, const QString &field) -> QWidget * {
            return field == "code" ? d->findChild<QLineEdit *>("refundSearch") : formField(d, "notes");
        },
        [](ScanShop &, QDialog *d) {
            auto *dialog = static_cast<PurchaseRefundDialog *>(d);
            QStringList lines;
            for (int line = 0; line < dialog->lineCount(); ++line)
                if (dialog->returnQuantity(line) > 0)
                    lines << QString("line %1 x%2").arg(line).arg(quantity(dialog->returnQuantity(line)));
            return QString("%1 | code '%2' | text '%3' | saved %4")
                .arg(lines.join(", "), d->findChild<QLineEdit *>("refundSearch")->text(), textOf(formField(d, "notes")))
                .arg(rowsOf("purchase_returns"));
        }};
    return all;
}

// Key presses as the window system delivers them, each with its own time stamp: a key every
// `gapMs`, and Enter after the last one when asked. Sent to the field, as to the focus.
class Keys
{
public:
    // Maps each character to the key code a keyboard would send beside its text. The text is what
    // an editor inserts; the code is what shortcuts and Enter handling look at, so both must be
    // right. `gapMs` passes before each key, the Enter included.
    void type(QWidget *target, const QString &text, int gapMs, bool enter)
    {
        for (const QChar c : text) {
            // `isDigit` also accepts digits of other scripts: the Arabic-Indic six has digit value
            // 6, so it is sent as Key_6 with its own character as text. A letter is counted from
            // A: 'R' is 17 places on, which gives Key_R, and 'g' is first raised to 'G'. Only
            // Latin letters fit this sum.
            int key = Qt::Key_unknown;
            if (c.isDigit())
                key = Qt::Key_0 + c.digitValue();
            else if (c.isLetter())
                key = Qt::Key_A + (c.toUpper().unicode() - 'A');
            else if (c == QLatin1Char(' '))
                key = Qt::Key_Space;
            else if (c == QLatin1Char('\n'))
                key = Qt::Key_Return;
            press(target, key, c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c), gapMs);
        }
        if (enter)
            press(target, Qt::Key_Return, QStringLiteral("\r"), gapMs);
    }

    // A pause between two scans or two words.
    void pause(int ms) { m_stamp += quint64(ms); }

private:
    void press(QWidget *target, int key, const QString &text, int gapMs)
    {
        // Time moves before the key is sent. From the start at 100000, a pause of 400 and a gap of
        // 12 put the first digit at 100412 and the second at 100424; the thirteenth is at 100556
        // and Enter at 100568.
        m_stamp += quint64(gapMs);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        event.setTimestamp(m_stamp);
        // Delivery is direct and finished on return, so the target must still exist for every key
        // of the text. Pending events are then run so that work queued by this key is done before
        // the next one.
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    }

    quint64 m_stamp = 100000;
};

// Gap before each key in milliseconds. At these paces the 13 digits of a code take 156, 468 or
// 1950 ms of stamped time. The fast typist is the close case, only three times slower than the
// scanner.
constexpr int ScannerMs = 12;
constexpr int TypistMs = 36;
constexpr int HandMs = 150;

} // namespace

// A keyboard-wedge scanner and a fast typist in the dialogs a shop scans into: a scan into a
// field that takes codes adds its line, the Enter a scan or a code field takes never presses
// the dialog's default button, and no typed character is lost.
class TestDialogScanning : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // The first word of `keys` sets the pace and the rest is what is typed. `expected` has the
    // layout the state functions write: lines, then the code field, the text field and the number
    // of records stored. In the scan rows an empty code field shows that the code was taken; a
    // search typed by hand is meant to stay.
    void keysAsTheyCome_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");

        const QString tea = "6281000000017";
        const QString cups = "6281000000024";
        QTest::newRow("purchase: two scans") << "purchase" << "code" << "scan " + tea + " " + tea
                                             << "Green tea x2 | code '' | text '' | saved 0";
        // The same thirteen digits as the tea's barcode, sent as Arabic-Indic characters; they
        // have to be read as the plain digits for the product to be found.
        QTest::newRow("purchase: a scan under an Arabic layout") << "purchase" << "code" << QString::fromUtf8("scan ٦٢٨١٠٠٠٠٠٠٠١٧")
                                                                << "Green tea x1 | code '' | text '' | saved 0";
        QTest::newRow("purchase: a code and Enter by hand") << "purchase" << "code" << "hand " + cups
                                                            << "Paper cups x1 | code '' | text '' | saved 0";
        QTest::newRow("purchase: a fast typist") << "purchase" << "text" << "typist Rice 1kg"
                                                 << " | code '' | text 'Rice 1kg' | saved 0";
        QTest::newRow("purchase: a scan into a text field") << "purchase" << "text" << "scan " + tea
                                                            << " | code '' | text '" + tea + "' | saved 0";
        QTest::newRow("combo: two components scanned") << "combo" << "code" << "scan " + tea + " " + cups
                                                       << "Green tea x1, Paper cups x1 | code '' | text '' | saved 0";
        QTest::newRow("combo: a code and Enter by hand") << "combo" << "code" << "hand " + cups
                                                         << "Paper cups x1 | code '' | text '' | saved 0";
        QTest::newRow("combo: a fast typist") << "combo" << "text" << "typist Rice 1kg"
                                              << " | code '' | text 'Rice 1kg' | saved 0";
        QTest::newRow("sales return: two scans") << "sales return" << "code" << "scan " + cups + " " + cups
                                                 << "Paper cups x2 | code '' | text '' | saved 0";
        QTest::newRow("sales return: a code and Enter by hand") << "sales return" << "code" << "hand " + tea
                                                                << "Green tea x1 | code '' | text '' | saved 0";
        QTest::newRow("sales return: a typist's notes") << "sales return" << "text" << "typist Rice 1kg\n2 bags"
                                                        << " | code '' | text 'Rice 1kg\n2 bags' | saved 0";
        QTest::newRow("sale's return: a scan into the search") << "sale's return" << "code" << "scan " + cups
                                                               << "line 1 x1 | code '' | text '' | saved 0";
        QTest::newRow("sale's return: a search and Enter by hand") << "sale's return" << "code" << "hand tea"
                                                                   << " | code 'tea' | text '' | saved 0";
        QTest::newRow("purchase return: two scans into the search") << "purchase return" << "code" << "scan " + tea + " " + tea
                                                                    << "line 0 x2 | code '' | text '' | saved 0";
        QTest::newRow("purchase return: a search and Enter by hand") << "purchase return" << "code" << "hand cups"
                                                                     << " | code 'cups' | text '' | saved 0";
        QTest::newRow("purchase return: a fast typist's search") << "purchase return" << "code" << "typist Paper cups"
                                                                 << " | code 'Paper cups' | text '' | saved 0";
    }

    // "scan A B": each code at a scanner's pace and its Enter, a pause between; "hand A":
    // typed and entered by a person; "typist T": typed fast, no Enter. Whatever came, the
    // dialog is still open and no button was pressed: no Enter reached its default button.
    void keysAsTheyCome()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        ScanShop f;
        const Dialog subject = dialogs().value(dialog);
        // The guarded pointer turns null if the dialog is deleted, and clearing delete-on-close
        // keeps a dialog that did close in memory. Together they let a wrong Enter be reported by
        // the checks below rather than end in a use of freed memory.
        QPointer<QDialog> shown = subject.open(f);
        QVERIFY(shown);
        shown->setAttribute(Qt::WA_DeleteOnClose, false);
        shown->open();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        // The cashier clicks into the field, as on the screen.
        QWidget *target = subject.field(shown, field);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        QTRY_VERIFY(target->hasFocus());

        // Connected after the click into the field and before the first key, so only presses
        // caused by the keys are noted. Button texts are kept so that a failure says which button
        // was hit.
        QStringList pressed;
        for (QPushButton *button : shown->findChildren<QPushButton *>())
            connect(button, &QPushButton::clicked, this, [&pressed, button] { pressed << button->text(); });

        Keys typing;
        // Only the first space splits: "typist Rice 1kg" gives the pace "typist" and the text
        // "Rice 1kg". Scans split the rest again, one code for each word.
        const QString how = keys.section(' ', 0, 0);
        const QString what = keys.section(' ', 1);
        if (how == "scan") {
            for (const QString &code : what.split(' ')) {
                typing.pause(400);
                typing.type(target, code, ScannerMs, true);
            }
        } else if (how == "hand") {
            typing.type(target, what, HandMs, true);
        } else {
            typing.type(target, what, TypistMs, false);
        }
        // Checked in this order so that the failure message names the button first. A rejected
        // dialog also has result 0, so visibility is what catches a cancel, and the result catches
        // an accept.
        QCOMPARE(pressed.join(", "), QString());
        QVERIFY2(shown && shown->isVisible() && shown->result() == 0, "an Enter closed the dialog");
        QCOMPARE(subject.state(f, shown), expected);
        // Delete-on-close is off and there is no parent, so the dialog is deleted here, while the
        // shop it works on still lives.
        delete shown.data();
    }

    // A carton's code belongs to its product's pack unit, which a purchase takes through the
    // line's unit, not by its code: the form says which product holds it instead of opening
    // a new product that could not have that code, and the next scan (as the window system
    // hands keys to whatever has the focus) adds its line. A code nobody holds still opens the
    // new product form, and after it is closed the next scan is not lost either.
    void packCodeInThePurchaseForm_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("packActive");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("productForm");
        const QString held = "The code \"6281000000031\" belongs to a pack unit of \"Green tea\" (Carton): add the product and choose that unit";
        QTest::newRow("en, a carton's code") << "en" << "6281000000031" << true << held << false;
        QTest::newRow("en, an unused carton's code") << "en" << "6281000000031" << false << held << false;
        QTest::newRow("ar, a carton's code") << "ar" << "6281000000031" << true
                                             << QString::fromUtf8("الرمز \"6281000000031\" يخص وحدة عبوة للمنتج \"Green tea\" (Carton): أضف المنتج واختر هذه الوحدة")
                                             << false;
        QTest::newRow("en, a code nobody holds") << "en" << "6281000000048" << true << "" << true;
    }

    void packCodeInThePurchaseForm()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QFETCH(bool, packActive);
        QFETCH(QString, toast);
        QFETCH(bool, productForm);
        ScanShop f(locale);
        const qint64 carton = QueryBuilder::table("units").insert({{"name", "Carton"}, {"short_name", "ctn"}}).lastInsertId;
        QueryBuilder::table("product_units")
            .insert({{"product_id", f.tea}, {"unit_id", carton}, {"factor", 12}, {"cost_price", 24}, {"sale_price", 60},
                     {"barcode", "6281000000031"}, {"is_active", packActive ? 1 : 0}});
        QStringList warnings;
        connect(f.toasts.get(), &ToastService::shown, this, [&warnings](const ToastMessage &m) { warnings << m.detail; });
        auto *form = new PurchaseFormDialog(*f.session);
        QPointer<QDialog> shown = form;
        shown->setAttribute(Qt::WA_DeleteOnClose, false);
        shown->open();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QTest::mouseClick(form->codeEntry(), Qt::LeftButton);
        QTRY_VERIFY(form->codeEntry()->hasFocus());

        // Keys go where the window system sends them: to the focus of the modal dialog on top
        // (a toast never takes it).
        Keys typing;
        // Looks the target up on each scan, since the focus may have moved to another dialog since
        // the last one. A check that fails in here returns from the lambda only: the failure is
        // recorded, but the test goes on to its next step.
        const auto toFocus = [&typing](const QString &scanned) {
            typing.pause(400);
            QWidget *top = QApplication::activeModalWidget();
            QVERIFY(top && top->focusWidget());
            typing.type(top->focusWidget(), scanned, ScannerMs, true);
        };
        toFocus(code);
        QApplication::processEvents();
        ProductFormDialog *product = nullptr;
        // The product form is not handed to the test, so it is searched for among the top-level
        // windows; hidden ones do not count.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<ProductFormDialog *>(top); dialog && dialog->isVisible())
                product = dialog;
        QCOMPARE(product != nullptr, productForm);
        // Toasts that do not mention a code starting with 6281 are ignored. The rest are joined,
        // so the same message shown twice fails as well.
        QCOMPARE(warnings.filter("6281").join(" / "), toast);
        if (product) {
            // The new form is left without saving, and the purchase form must be the active modal
            // window again, or the next scan would go to the wrong dialog.
            product->reject();
            QTRY_VERIFY(!product->isVisible());
            QTRY_VERIFY(QApplication::activeModalWidget() == shown.data());
        }
        toFocus("6281000000017");
        QCOMPARE(dialogs().value("purchase").state(f, shown), QString("Green tea x1 | code '' | text '' | saved 0"));
        delete shown.data();
    }

    // A scan while a confirmation is open never answers it; a person's Enter does (the safe
    // answer for a destructive question).
    void confirmation_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<QString>("answer");
        // The pace alone decides whether there is an answer, and `danger` decides which: a
        // person's Enter accepts a plain question and rejects a dangerous one.
        QTest::newRow("scanner, plain") << ScannerMs << false << "none";
        QTest::newRow("scanner, danger") << ScannerMs << true << "none";
        QTest::newRow("by hand, plain") << HandMs << false << "accepted";
        QTest::newRow("by hand, danger") << HandMs << true << "rejected";
    }

    void confirmation()
    {
        QFETCH(int, gapMs);
        QFETCH(bool, danger);
        QFETCH(QString, answer);
        ScanShop f;
        ConfirmOptions options;
        options.header = "Danger Zone";
        options.message = "Clear the current cart?";
        options.acceptLabel = "Clear";
        options.danger = danger;
        QString given = "none";
        ConfirmDialog *ask = ConfirmDialog::ask(nullptr, options, [&] { given = "accepted"; }, [&] { given = "rejected"; });
        QApplication::processEvents();
        QPointer<ConfirmDialog> alive(ask);
        QWidget *target = ask->focusWidget() ? ask->focusWidget() : ask;
        Keys typing;
        typing.type(target, "6281000000017", gapMs, true);
        QCOMPARE(given, answer);
        // The pointer is guarded because an answered question may already be gone. Only an
        // unanswered one must still be on screen, and it is closed here.
        if (answer == "none") {
            QVERIFY(alive && alive->isVisible());
            alive->close();
        }
    }
};

QTEST_MAIN(TestDialogScanning)
#include "tst_DialogScanning.moc"
