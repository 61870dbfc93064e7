/*
 * Drives the voucher form, the voucher list with its cancel dialog, and the contact list's entry
 * into the form, then checks both the widgets and the rows they leave in the database. The free
 * helpers seed contacts and sales by direct inserts and flatten menus and toasts into string lists
 * that one comparison can check. The tests build a VoucherScreen first, because the helpers and
 * stores work on the database and session it sets up. Data is then seeded before a page or form
 * opens, so the first load already sees it. The last test compares nothing visually; it saves
 * screenshots in two locales.
 */
#include "app/contacts/ui/ContactsPage.h"
#include "app/contacts/ui/ContactsRoutes.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftStore.h"
#include "app/shell/MenuModel.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/ToastWindow.h"
#include "app/vouchers/VoucherStore.h"
#include "app/vouchers/ui/DialogCancel.h"
#include "app/vouchers/ui/VoucherForm.h"
#include "app/vouchers/ui/VouchersPage.h"
#include "app/vouchers/ui/VouchersRoutes.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

qint64 addContact(const QString &type, const QString &name, double balance = 0)
{
    // The counter lives as long as the process and is not reset between tests, so contact numbers
    // stay distinct even when one test adds several contacts.
    static int number = 0;
    return QueryBuilder::table("contacts")
        .insert({{"type", type}, {"name", name}, {"contact_number", ++number}, {"balance", balance}, {"is_active", 1},
                 {"mobile", "0501234567"}})
        .lastInsertId;
}

// Writes an unpaid, completed sale and nothing else. The contact's balance is not adjusted here,
// so a test that wants the two to agree passes the same figure to addContact, such as a balance of
// 100 with one sale of 100.
qint64 addSale(qint64 customer, double total, const QString &date)
{
    static int number = 0;
    return QueryBuilder::table("sales")
        .insert({{"invoice_number", ++number}, {"customer_id", customer}, {"grand_total", total}, {"paid_amount", 0},
                 {"invoice_date", date}, {"status", "completed"}})
        .lastInsertId;
}

// Supplies the whole row that VoucherForm takes as its preset contact. The id must belong to a
// stored contact, since the result is not checked for being empty.
SqlRow contactRow(qint64 id)
{
    return QueryBuilder::table("contacts").findById(id).first();
}

// Folds order, text and enabled state into one list, so a single QCOMPARE covers a row's whole
// menu. A disabled "Edit Record" becomes "Edit Record (off)", while an enabled one keeps its plain
// text.
QStringList menuLabels(DataTable *table, int row)
{
    QStringList labels;
    for (QAction *action : table->actionMenu(row)->actions())
        labels << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return labels;
}

// Matches the exact label and returns null when there is none. A disabled action is returned too,
// so the caller has to test both the pointer and isEnabled() before triggering it.
QAction *menuAction(DataTable *table, int row, const QString &label)
{
    for (QAction *action : table->actionMenu(row)->actions())
        if (action->text() == label)
            return action;
    return nullptr;
}

// Joins each toast as "summary / detail". Calling contains on the list needs a whole entry to
// match, whereas joining the list first allows a search for part of the text.
QStringList toastTexts(ToastService &toasts)
{
    QStringList texts;
    for (ToastWindow *toast : toasts.toasts())
        texts << toast->message().summary + QStringLiteral(" / ") + toast->message().detail;
    return texts;
}

// A set-up shop signed in as the administrator, with the contact and voucher screens.
struct VoucherScreen : ScreenFixture
{
    explicit VoucherScreen(const QString &locale = QStringLiteral("en")) : ScreenFixture(locale)
    {
        registerContactsPages();
        registerVouchersPages();
        signInOnboardedAdmin();
        // The currency is part of the summary text that the preset test compares word for word, as
        // in "250.46 SAR".
        session->settings().set("currency", "SAR");
    }
    // Swaps the administrator for a new user whose only role carries the given permissions.
    // Anything the test needs to create as administrator has to be saved before this call.
    void signInAs(const QStringList &permissions)
    {
        session->auth().logout();
        addUser("clerk", "secret1", false, addRole("Clerk", permissions));
        session->auth().login("clerk", "secret1");
    }
};

} // namespace

// The slots share no fixture: each test seeds its own contacts and vouchers, so counts such as "2
// rows" or "0 vouchers" depend only on what that test did.
class TestVoucherScreens : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void presetSupplierLocksAndProposesTheBalance()
    {
        VoucherScreen fx;
        // The third decimal is deliberate input for the rounding checks: the form proposes 250.46
        // for a stored balance of 250.456.
        const qint64 supplier = addContact("supplier", "Delta Foods", 250.456);
        // 300 less the 50 already paid leaves 250 open, which is the "1 totaling 250.00" in the
        // summary. It differs from the balance, so the test can tell the two figures apart.
        QueryBuilder::table("purchases").insert({{"supplier_id", supplier}, {"grand_total", 300}, {"paid_amount", 50},
                                                 {"status", "received"}, {"purchase_date", "2026-01-01"}});
        VoucherForm form(*fx.session, nullptr, std::nullopt, contactRow(supplier));
        QCOMPARE(form.typeField()->value().toString(), QStringLiteral("payment"));
        QCOMPARE(form.contactTypeField()->value().toString(), QStringLiteral("supplier"));
        QVERIFY(!form.contactTypeField()->isEnabled());
        QVERIFY(!form.contactField()->isEnabled());
        QCOMPARE(form.contactField()->value().toLongLong(), supplier);
        QCOMPARE(form.amountField()->value().toDouble(), 250.46);
        QCOMPARE(form.hintLabel()->text(),
                 QStringLiteral("Payment voucher: decreases the supplier's balance (settles what you owe them)"));
        QCOMPARE(form.summaryLabel()->text(),
                 QStringLiteral("Current balance: 250.46 SAR — open documents: 1 totaling 250.00 SAR"));
        // The spy has to exist before submit(), because it records only signals emitted after it
        // is connected.
        QSignalSpy saved(&form, &VoucherForm::saved);
        form.submit();
        QCOMPARE(saved.size(), 1);
        // The payment takes off the rounded amount: 250.456 - 250.46 = -0.004. Adding 0.004 should
        // therefore give zero, with a tolerance for floating-point error.
        QVERIFY(qAbs(QueryBuilder::table("contacts").findById(supplier).first().toDouble("balance") + 0.004) < 1e-9);
        QVERIFY(toastTexts(*fx.toasts).join(';').contains("New record created successfully"));
    }

    void typeResetPickAndValidation()
    {
        VoucherScreen fx;
        // With cash switched off before the form is built, its starting method is expected to be
        // card.
        fx.session->settings().set("allow_payment_cash", false);
        const qint64 customer = addContact("customer", "Huda Market", 120);
        addSale(customer, 120, "2026-01-01");
        VoucherForm form(*fx.session, nullptr);
        QCOMPARE(form.typeField()->value().toString(), QStringLiteral("receipt"));
        QCOMPARE(form.contactTypeField()->value().toString(), QStringLiteral("customer"));
        QCOMPARE(form.methodField()->value().toString(), QStringLiteral("card"));
        QVERIFY(form.summaryLabel()->isHidden());
        // A contact picked by hand brings its balance as the amount.
        FormContactSelect *picker = form.contactField();
        picker->choose({customer, "Huda Market", {}, {}});
        // The value was set from code, so the test emits edited itself to play the part of a
        // user's pick.
        emit picker->edited();
        QCOMPARE(form.amountField()->value().toDouble(), 120.0);
        QVERIFY(form.summaryLabel()->text().contains("open documents: 1"));
        // Changing the contact type by hand starts over.
        form.contactTypeField()->setValue("supplier");
        emit form.contactTypeField()->edited();
        // Switching to supplier also flips the voucher type from receipt to payment and drops the
        // customer picked earlier, who would not fit the new type.
        QCOMPARE(form.typeField()->value().toString(), QStringLiteral("payment"));
        QVERIFY(form.contactField()->value().isNull());
        QCOMPARE(form.contactField()->title(), QStringLiteral("Supplier"));
        form.amountField()->setValue(0);
        QVERIFY(!form.validate());
        QCOMPARE(form.amountField()->errorMessage(), QStringLiteral("The Amount field must be at least 0."));
        QCOMPARE(form.contactField()->errorMessage(), QStringLiteral("Supplier is required."));
        QCOMPARE(QueryBuilder::table("vouchers").count(), 0);
    }

    void pageMenuFollowsRightsAndStatus()
    {
        VoucherScreen fx;
        const qint64 customer = addContact("customer", "Huda Market", 100);
        addSale(customer, 100, "2026-01-01");
        VoucherStore store(*fx.session);
        VoucherInput in;
        in.type = "receipt";
        in.contactId = customer;
        in.amount = 40;
        in.paymentMethod = "cash";
        // The same input saved twice gives two separate vouchers of 40, one to stay active and one
        // to cancel.
        const qint64 kept = store.save(in).id;
        const qint64 cancelled = store.save(in).id;
        store.cancel(*store.findWithJoins(cancelled), "typo");
        fx.show(QSize(1366, 768));
        QVERIFY(fx.session->router().push("vouchers.index"));
        QTRY_VERIFY(fx.page<VouchersPage>() != nullptr);
        VouchersPage *page = fx.page<VouchersPage>();
        QTRY_COMPARE(page->store()->data().size(), qsizetype(2));
        // The newest voucher comes first, so the one saved first sits at index 1 and the cancelled
        // one at index 0. The row numbers below rely on this.
        QCOMPARE(page->store()->data().at(1).toInt("id"), kept);
        QCOMPARE(menuLabels(page->table(), 1), (QStringList{"Show Record", "Print", "Edit Record", "Cancel Voucher"}));
        QCOMPARE(menuLabels(page->table(), 0),
                 (QStringList{"Show Record", "Print", "Edit Record (off)", "Cancel Voucher (off)"}));

        // The cancel dialog wants a reason, then cancels and says so.
        auto *dialog = qobject_cast<DialogCancel *>(page->openCancel(page->store()->data().at(1)));
        QVERIFY(dialog);
        // Submitting without a reason must leave the voucher active; the same dialog is then used
        // again with a reason, whose outer spaces are expected to be trimmed.
        dialog->submit();
        QCOMPARE(dialog->reasonField()->errorMessage(), QStringLiteral("Cancellation Reason is required."));
        QCOMPARE(page->vouchers().findWithJoins(kept)->text("status"), QStringLiteral("active"));
        dialog->reasonField()->setValue("  paid twice ");
        dialog->submit();
        QCOMPARE(page->vouchers().findWithJoins(kept)->text("cancel_reason"), QStringLiteral("paid twice"));
        QCOMPARE(page->store()->data().at(1).text("status"), QStringLiteral("cancelled"));
        QVERIFY(toastTexts(*fx.toasts).contains("Confirmed Proccess / Voucher cancelled successfully"));
        // Two receipts of 40 took the balance from 100 to 20, and cancelling both gives back 80,
        // so it ends where it began.
        QCOMPARE(QueryBuilder::table("contacts").findById(customer).first().toDouble("balance"), 100.0);

        // A clerk who may only look: an active voucher offers nothing to change.
        const qint64 third = store.save(in).id;
        fx.signInAs({"vouchers.list", "vouchers.view"});
        VouchersPage clerk(*fx.session);
        // This page is built directly rather than reached through the router, so the test loads
        // its rows itself before reading them.
        clerk.store()->paginate();
        QCOMPARE(clerk.store()->data().first().toInt("id"), third);
        QCOMPARE(menuLabels(clerk.table(), 0),
                 (QStringList{"Show Record", "Print", "Edit Record (off)", "Cancel Voucher (off)"}));
    }

    // The customer and supplier lists open the form with the contact preset; saving reloads.
    void contactListsOpenTheForm()
    {
        VoucherScreen fx;
        const qint64 customer = addContact("customer", "Huda Market", 75);
        fx.show(QSize(1366, 768));
        QVERIFY(fx.session->router().push("customers.index"));
        QTRY_VERIFY(fx.page<ContactsPage>() != nullptr);
        ContactsPage *page = fx.page<ContactsPage>();
        QTRY_COMPARE(page->store()->data().size(), qsizetype(1));
        QAction *receive = menuAction(page->table(), 0, "Receive Payment");
        QVERIFY(receive && receive->isEnabled());
        receive->trigger();
        VoucherForm *form = nullptr;
        // The assignment sits inside the polled condition, so the search is repeated until the
        // form appears and the pointer is set by the time the wait succeeds.
        QTRY_VERIFY((form = page->findChild<VoucherForm *>()) != nullptr);
        QCOMPARE(form->contactField()->value().toLongLong(), customer);
        QCOMPARE(form->amountField()->value().toDouble(), 75.0);
        form->submit();
        // The list's own row is polled rather than the database, which proves the reload: 75
        // received against a balance of 75 leaves 0.
        QTRY_COMPARE(page->store()->data().first().toDouble("balance"), 0.0);

        bool inMenu = false;
        // Looks one level down only, among the children of the top-level entries.
        for (const MenuEntry &entry : MenuModel::menuItems(*fx.session, "customers.index"))
            for (const MenuEntry &item : entry.children)
                inMenu = inMenu || item.route == QLatin1String("vouchers.index");
        QVERIFY(inMenu);
    }

    void rendered_data()
    {
        // Qt Test pairs this function with rendered() by name and runs that test once per row,
        // passing the locale through QFETCH.
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void rendered()
    {
        QFETCH(QString, locale);
        VoucherScreen fx(locale);
        fx.session->settings().set("currency", locale == "ar" ? QString::fromUtf8("ر.س") : QStringLiteral("SAR"));
        const qint64 customer = addContact("customer", locale == "ar" ? QString::fromUtf8("مؤسسة النور للتجارة") : "Huda Market", 300);
        const qint64 supplier = addContact("supplier", locale == "ar" ? QString::fromUtf8("شركة دلتا للأغذية") : "Delta Foods", 90);
        addSale(customer, 100, "2026-01-01");
        addSale(customer, 200, "2026-01-02");
        VoucherStore store(*fx.session);
        VoucherInput in;
        in.type = "receipt";
        in.contactId = customer;
        // 350 is 50 more than the two sales of 100 and 200 together, so the screens are also drawn
        // for a receipt larger than what is open.
        in.amount = 350;
        in.paymentMethod = "cash";
        in.reference = "CHQ-7781";
        const qint64 receipt = store.save(in).id;
        // The input object is reused, so fields not set again carry over: the payment keeps the
        // reference "CHQ-7781".
        in.type = "payment";
        in.contactId = supplier;
        in.amount = 90;
        in.paymentMethod = "transfer";
        const qint64 payment = store.save(in).id;
        store.cancel(*store.findWithJoins(payment), locale == "ar" ? QString::fromUtf8("مكرر") : "Duplicate");

        RouterView &view = fx.show(QSize(1366, 768));
        QVERIFY(fx.session->router().push("vouchers.index"));
        QTRY_VERIFY(fx.page<VouchersPage>() != nullptr);
        VouchersPage *page = fx.page<VouchersPage>();
        QTRY_COMPARE(page->store()->data().size(), qsizetype(2));
        QVERIFY(Screenshots::save(Screenshots::grab(&view), "vouchers-page-" + locale));

        // The first processEvents lets pending layout and paint work run before the grab, and the
        // second lets the close take effect before the next dialog opens. A failed QVERIFY in here
        // returns from the lambda only, so the test is marked as failed but the remaining shots
        // still run.
        const auto shot = [&](QDialog *dialog, const QString &name) {
            QVERIFY(dialog);
            QApplication::processEvents();
            QVERIFY(Screenshots::save(Screenshots::grab(dialog), name + "-" + locale));
            dialog->close();
            QApplication::processEvents();
        };
        shot(page->openDetails(*store.findWithJoins(receipt)), "voucher-details");
        // The row is read again after the cancellation, so the dialog receives the cancelled
        // status rather than the state at saving.
        shot(page->openDetails(*store.findWithJoins(payment)), "voucher-details-cancelled");
        shot(page->openForm(*store.findWithJoins(receipt)), "voucher-form-edit");
        shot(page->openForm(), "voucher-form-new");
        shot(page->openCancel(*store.findWithJoins(receipt)), "voucher-cancel");
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestVoucherScreens)
#include "tst_VoucherScreens.moc"
