/*
 * Exercises the till page and its dialogs in an offscreen Qt application, asserting on the cart,
 * the stored rows, the toasts and the dialogs' own state. The screen tests build a
 * TillScreenFixture, write settings and database rows through it, open the till, act on the page
 * or a dialog, then check what reached the TillSession or the tables. Rows and rights are set up
 * before openTill(), so the page starts from them. Work finished by the event loop is awaited with
 * the QTRY macros. The draft, note, variant and price record tests need no page and call their
 * types directly, several of them fed by a _data slot of the same name.
 */
#include "TillScreenFixture.h"

#include "app/pos/LineEditDraft.h"
#include "app/pos/PriceCheckRecord.h"
#include "app/pos/VariantChoice.h"
#include "app/contacts/ui/QuickContactPanel.h"
#include "app/pos/ui/LineEditDialog.h"
#include "app/pos/ui/ModernUnitPicker.h"
#include "app/pos/ui/ModernVariantPicker.h"
#include "app/pos/ui/CartFooter.h"
#include "app/pos/ui/PriceCheckerDialog.h"
#include "app/pos/ui/RecentInvoicesDialog.h"
#include "app/pos/SaleRecords.h"
#include "app/printing/PrintDispatch.h"
#include "app/pos/ui/SaleHeaderFields.h"
#include "app/pos/ui/TablesDialog.h"
#include "app/pos/ui/TillRefundOpener.h"
#include "app/shell/AuthStore.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/rules/Formatting.h"
#include "app/pos/ui/SaleNoteDialog.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

// The till's dialogs: the line dialog's arithmetic, the shortcuts that must not fire under a
// dialog, the reprint without a sale, the pickers and the price checker.
class TillDialogsTest : public WidgetTestCase
{
    Q_OBJECT

    static qint64 addModifier(qint64 product, const QString &name, double price)
    {
        // A modifier takes two rows, the modifier itself and its link to the product. The id
        // returned is the one a cart line's modifier list has to name.
        const qint64 id = QueryBuilder::table("modifiers").insert({{"name", name}, {"price", price}, {"is_active", 1}}).lastInsertId;
        QueryBuilder::table("product_modifiers").insert({{"product_id", product}, {"modifier_id", id}});
        return id;
    }

private slots:
    // A customer's last price under the stock's cost asks the cashier; at or above it the
    // price is taken as it is.
    void belowCostConfirmation_data()
    {
        // An empty choice has two meanings here: below cost it closes the question with Escape, at
        // or above cost it says that no question is expected.
        QTest::addColumn<double>("lastPrice");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<double>("price");
        QTest::newRow("below cost, product price") << 8.0 << "Use Product Price" << 12.0;
        QTest::newRow("below cost, continue") << 8.0 << "Continue anyway" << 8.0;
        QTest::newRow("below cost, closed") << 8.0 << "" << 8.0;
        QTest::newRow("at cost") << 9.0 << "" << 9.0;
        QTest::newRow("above cost") << 10.0 << "" << 10.0;
    }

    // The customer's last price is planted through a completed sale, the stock cost through an
    // incoming movement. Choosing the customer then reprices the line already in the cart, and the
    // test follows whichever path the data row expects to the final unit price.
    void belowCostConfirmation()
    {
        QFETCH(double, lastPrice);
        QFETCH(QString, choice);
        QFETCH(double, price);
        TillScreenFixture f;
        for (const char *key : {"allow_stock", "allow_last_customer_price"})
            f.session->settings().set(key, true);
        const qint64 rice = f.addProduct("Rice", 12, "5550045", 0);
        // Ten units at 9 each fix the cost the data rows are built around: 8 is under it, 9 is
        // exactly at it and must not ask, 10 is over it.
        QueryBuilder::table("stock_movements")
            .insert({{"branch_id", 1}, {"product_id", rice}, {"type", "in"}, {"quantity", 10}, {"unit_cost", 9},
                     {"occurred_at", "2026-01-01 08:00:00"}});
        const qint64 customer =
            QueryBuilder::table("contacts").insert({{"type", "customer"}, {"name", "Hala"}, {"contact_number", 1}}).lastInsertId;
        // The sale and its item both carry lastPrice and name the customer and the product, which
        // ties this price to this buyer.
        const qint64 sale = QueryBuilder::table("sales")
                                .insert({{"invoice_number", 1}, {"customer_id", customer}, {"status", "completed"}, {"grand_total", lastPrice}})
                                .lastInsertId;
        QueryBuilder::table("sale_items")
            .insert({{"sale_id", sale}, {"product_id", rice}, {"quantity", 1}, {"unit_price", lastPrice}, {"line_total", lastPrice}});
        TillPage *till = f.openTill();
        QVERIFY(till);
        // Added twice so the line holds two units. The question must then quote the cost of the
        // whole line, 2 x 9 = 18, and not the unit cost of 9.
        QVERIFY(till->till().addProduct(rice));
        QVERIFY(till->till().addProduct(rice));
        till->till().setCustomer(customer);
        // Looks at visibility and not just existence, because a dialog that has been answered can
        // still be a child of the page for a while.
        const auto asking = [till]() -> ConfirmDialog * {
            for (ConfirmDialog *dialog : till->findChildren<ConfirmDialog *>())
                if (dialog->isVisible())
                    return dialog;
            return nullptr;
        };
        ConfirmDialog *ask = nullptr;
        if (lastPrice < 9) {
            // The assignment sits inside the macro on purpose: QTRY_VERIFY evaluates its
            // expression again on each try, so ask ends up holding the dialog that finally
            // appeared.
            QTRY_VERIFY((ask = asking()) != nullptr);
        } else {
            // Waits for the last price to arrive first. Checking for a missing dialog before the
            // repricing had run would pass without proving anything; the extra processEvents()
            // gives a queued dialog its chance to show.
            QTRY_COMPARE(till->till().cart().lines().first().unitPrice, lastPrice);
            QApplication::processEvents();
            QVERIFY(!asking());
        }
        if (ask) {
            QCOMPARE(ask->header(), QString("Below stock cost"));
            QVERIFY2(ask->message().contains("Rice") && ask->message().contains(formatMoney(18)), qPrintable(ask->message()));
            QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "till-below-cost-en"));
            // Escape leaves the last price of 8 in place, the same result as "Continue anyway";
            // only "Use Product Price" brings back 12.
            if (choice.isEmpty()) {
                QTest::keyClick(ask, Qt::Key_Escape);
            } else {
                // The button is found by its visible text. If none matches, nothing is clicked and
                // the wait for the dialog to hide fails the test.
                for (QPushButton *button : ask->findChildren<QPushButton *>())
                    if (button->text() == choice)
                        button->click();
            }
            QTRY_VERIFY(!ask->isVisible());
        }
        QTRY_COMPARE(till->till().cart().lines().first().unitPrice, price);
        // An answered question leaves no alert pending, even when the cashier kept 8 against a
        // cost of 9.
        QVERIFY(till->till().cart().belowCostAlerts().isEmpty());
    }

    // A line added at a loss is told once, as a toast.
    void lossMakingLineToastsOnce()
    {
        // The selling price is 4 and the stock cost 6, so the line loses money from the first unit
        // without any customer being chosen.
        TillScreenFixture f;
        f.session->settings().set("allow_stock", true);
        const qint64 salt = f.addProduct("Sea salt", 4, "5550046", 0);
        QueryBuilder::table("stock_movements")
            .insert({{"branch_id", 1}, {"product_id", salt}, {"type", "in"}, {"quantity", 10}, {"unit_cost", 6},
                     {"occurred_at", "2026-01-01 08:00:00"}});
        TillPage *till = f.openTill();
        QVERIFY(till);
        QVERIFY(till->till().addProduct(salt));
        QVERIFY(till->till().addProduct(salt));
        QStringList details;
        for (const ToastMessage &m : f.shown)
            if (m.summary == "Below stock cost")
                details.append(m.detail);
        // The toast quotes 6, the cost of one unit, because it is raised by the first addition;
        // the second brings no toast for 12. Comparing the complete list catches a missing toast
        // and a repeated one alike.
        QCOMPARE(details, QStringList{"Sea salt: The price is below what this stock cost. Total cost: " + formatMoney(6)});
    }

    // The cart stores a unit price with the modifier charge inside it, while the dialog edits the
    // price without it. Opening must take the 3 off and applying must put it back, otherwise each
    // edit of the line would shift its price by the charge.
    void lineDialogKeepsPriceWithoutModifierCharge()
    {
        TillScreenFixture f;
        f.session->settings().set("allow_modifier", true);
        const qint64 burger = f.addProduct("Burger", 10, "5550001", 20);
        const qint64 cheese = addModifier(burger, "Extra cheese", 3);
        TillPage *till = f.openTill();
        QVERIFY(till);
        Cart &cart = till->till().cart();
        QVERIFY(till->till().addProduct(burger));
        cart.updateCartQuantity(0, 2);
        cart.updateCartModifiers(0, {{cheese, "Extra cheese", 3}});
        // 13 is the base price of 10 plus 3 for the cheese. The dialog has to show 10, and its
        // gross is (10 + 3) x 2 = 26.
        cart.updateCartUnitPrice(0, 13);

        auto *dialog = new LineEditDialog(till->till(), 0, till);
        dialog->show();
        QCOMPARE(dialog->priceField()->value(), 10.0);
        QCOMPARE(dialog->draft().gross(), 26.0);
        QVERIFY(Screenshots::save(Screenshots::grab(dialog), "till-line-dialog-en"));
        // 50 % of 26.00 is 13.00; the kind switches convert the value both ways.
        dialog->percentKind()->click();
        dialog->discountField()->setValue(50);
        QCOMPARE(dialog->draft().discountAmount(), 13.0);
        dialog->amountKind()->click();
        QCOMPARE(dialog->discountField()->value(), 13.0);
        dialog->percentKind()->click();
        QCOMPARE(dialog->discountField()->value(), 50.0);
        // The discount goes back to zero before applying, so the cart line must come out as it
        // went in: 13 each, no discount, one modifier.
        dialog->discountField()->setValue(0);
        dialog->applyAndClose();
        QCOMPARE(cart.lines().first().unitPrice, 13.0);
        QCOMPARE(cart.lines().first().discount, 0.0);
        QCOMPARE(cart.lines().first().modifiers.size(), 1);
    }

    void lineDraftDiscountLimits_data()
    {
        // The gross is 26 for each row. The percentage of 33.333 gives 8.66658, which rounds to
        // 8.67; 150 percent is held at 100 and so takes the full 26.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("amount");
        QTest::newRow("amount above gross is the gross") << "amount" << 500.0 << 26.0;
        QTest::newRow("negative amount is none") << "amount" << -4.0 << 0.0;
        QTest::newRow("percent above 100 is 100") << "percent" << 150.0 << 26.0;
        QTest::newRow("a third, rounded") << "percent" << 33.333 << 8.67;
    }

    // Checks the clamping on the draft itself, with no dialog in between, so the limits hold
    // whatever value a field lets through.
    void lineDraftDiscountLimits()
    {
        QFETCH(QString, mode);
        QFETCH(double, value);
        QFETCH(double, amount);
        LineEditDraft draft;
        // The modifier charge counts per unit, which makes the gross 2 x (10 + 3) = 26.
        draft.quantity = 2;
        draft.unitPrice = 10;
        draft.modifiers = {{1, "Cheese", 3}};
        draft.discountMode = mode;
        draft.discountValue = value;
        QCOMPARE(draft.discountAmount(), amount);
        // Follows from the cap: a discount no larger than the gross cannot push the net below
        // zero.
        QVERIFY(draft.net() >= 0);
    }

    void shortcutsWaitWhileADialogIsOpen()
    {
        TillScreenFixture f;
        TillPage *till = f.openTill();
        QVERIFY(till);
        // Right after opening there is nothing to reprint.
        till->runAction("print_last_invoice");
        QVERIFY(f.toasted("Nothing to print"));
        // The toast from the first reprint would otherwise still be in the list and make the last
        // check fail.
        f.shown.clear();

        auto *note = new SaleNoteDialog(QString(), till);
        // The dialog hands its text out through a signal and the session stores it. Without this
        // connection the shortcut would save nothing into the cart.
        QObject::connect(note, &SaleNoteDialog::saved, &till->till(), &TillSession::setNote);
        note->show();
        // Qt matches shortcuts against the active window and the focused widget, so the note must
        // hold both for the key press to be a fair trial.
        QApplication::setActiveWindow(note);
        note->editor()->setFocus();
        // The outer spaces are typed to show that the saved note is trimmed.
        QTest::keyClicks(note->editor(), "  Deliver at 5  ");
        QTest::keyClick(note->editor(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(till->till().cart().pos().notes.toString(), QString("Deliver at 5"));
        QVERIFY(!f.toasted("Nothing to print")); // Ctrl+Enter saved the note, it did not reprint
    }

    // The typed number differs from the stored one by a plus sign, a space and a hyphen. Reduced
    // to its digits it is 966501234567, which equals the stored mobile.
    void quickCustomerFoundByNormalisedMobile()
    {
        TillScreenFixture f;
        const qint64 huda = QueryBuilder::table("contacts")
                                .insert({{"type", "customer"}, {"name", "Huda"}, {"mobile", "966501234567"}, {"contact_number", 1}})
                                .lastInsertId;
        TillPage *till = f.openTill();
        QVERIFY(till);
        till->runAction("new_customer");
        // The search starts at the window and not at the page, so it finds the panel wherever in
        // the window it is attached.
        auto *panel = till->window()->findChild<QuickContactPanel *>();
        QVERIFY(panel);
        panel->mobileTyped("+966 50-123 4567");
        // Typing a known number is enough to select the contact for the sale; no save step is
        // involved.
        QCOMPARE(till->till().cart().pos().customerId.toLongLong(), huda);
    }

    // Follows one table's status from the dialog to the database and back to the footer: marking
    // the only free table busy has to empty the list of tables offered for the sale.
    void manageTablesTogglesFromTheFooter()
    {
        TillScreenFixture f;
        f.session->settings().set("allow_tables", true);
        // The id kept is that of "Hall", the free table, which is the row toggled and read back
        // below.
        const qint64 terrace = QueryBuilder::table("tables").insert({{"name", "Hall"}, {"status", "free"}, {"is_active", 1}}).lastInsertId;
        QueryBuilder::table("tables").insert({{"name", "Terrace"}, {"status", "busy"}, {"is_active", 1}});
        TillPage *till = f.openTill();
        QVERIFY(till);
        SaleHeaderFields *header = till->footer()->headerFields();
        // Reads the options afresh on each call, so the same helper serves before and after the
        // toggle.
        const auto offered = [header] {
            QStringList names;
            for (const SelectOption &option : header->tableField()->shownOptions())
                names.append(option.label);
            return names;
        };
        QCOMPARE(offered(), QStringList({"Hall"})); // a busy table is not for this sale
        QToolButton *manage = header->manageTablesButton();
        QVERIFY(manage && manage->isVisible());
        QCOMPARE(manage->toolTip(), QString("Manage tables"));
        QVERIFY(Screenshots::save(Screenshots::grab(till->footer()), "till-footer-tables-en"));
        manage->click();
        auto *dialog = till->findChild<TablesDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        // The argument is a row position, not a table id. The toggle writes the new status at
        // once, without waiting for the dialog to be closed.
        dialog->toggle(0); // "Hall"
        QCOMPARE(QueryBuilder::table("tables").where("id", terrace).first().first().text("status"), QString("busy"));
        QVERIFY(offered().isEmpty());
        // The shortcut does not open a second one over it.
        till->runAction("manage_tables");
        QCOMPARE(till->findChildren<TablesDialog *>().size(), 1);
        dialog->close();
        // Closing also removes the dialog from the page, but that takes a turn of the event loop,
        // hence the wait.
        QTRY_VERIFY(till->findChildren<TablesDialog *>().isEmpty());
    }

    // With tables switched off the button does not exist at all, so headerFields() returns null
    // for it and callers must check before using it. The action is blocked separately, since a
    // shortcut could reach it without the button.
    void noTablesNoManageButton()
    {
        TillScreenFixture f;
        f.session->settings().set("allow_tables", false);
        TillPage *till = f.openTill();
        QVERIFY(till);
        QVERIFY(!till->footer()->headerFields()->manageTablesButton());
        till->runAction("manage_tables");
        QVERIFY(!till->findChild<TablesDialog *>());
    }

    void refundFromLatestInvoices_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QList<bool>>("enabled"); // per row, newest first; empty: no buttons
        const QStringList may{"pos.use", "sales_returns.create"};
        // Invoice 2 is cancelled and invoice 1 completed. Newest first, that gives a disabled
        // button followed by an enabled one.
        QTest::newRow("completed sales only") << may << true << QList<bool>{false, true};
        QTest::newRow("no refund dialog yet") << may << false << QList<bool>{false, false};
        QTest::newRow("without the right") << QStringList{"pos.use"} << true << QList<bool>{};
    }

    // A refund button depends on three things: the right decides whether buttons exist, while the
    // installed opener and the sale's status decide whether they are enabled.
    void refundFromLatestInvoices()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, installed);
        QFETCH(QList<bool>, enabled);
        TillScreenFixture f;
        // The cashier is logged in before the page and the dialog are built, so both see that
        // role's permissions.
        f.session->auth().logout();
        f.addUser("cashier", "secret1", false, f.addRole("Cashier", permissions));
        f.session->auth().login("cashier", "secret1");
        const qint64 kept = QueryBuilder::table("sales").insert({{"invoice_number", 1}, {"status", "completed"}, {"grand_total", 20}}).lastInsertId;
        QueryBuilder::table("sales").insert({{"invoice_number", 2}, {"status", "cancelled"}, {"grand_total", 9}});
        QList<qint64> asked;
        std::function<void()> savedAfterRefund;
        if (installed)
            TillRefundOpener::install([&](PageSession &, qint64 saleId, QWidget *, std::function<void()> saved) {
                asked.append(saleId);
                savedAfterRefund = std::move(saved);
            });
        // The opener is installed through a static call and outlives this function, while its
        // lambda refers to locals here. The guard removes it on each way out, including a failed
        // check, so the next data row does not start with a leftover opener.
        const auto uninstall = qScopeGuard([] { TillRefundOpener::install({}); });
        TillPage *till = f.openTill();
        QVERIFY(till);
        auto *dialog = new RecentInvoicesDialog(*f.session, till);
        dialog->show();
        QCOMPARE(dialog->rowCount(), 2);
        if (installed && !enabled.isEmpty())
            QVERIFY(Screenshots::save(Screenshots::grab(dialog), "till-latest-invoices-refund-en"));
        const QList<QPushButton *> buttons = dialog->refundButtons();
        // The sizes are compared first because a mismatch returns from the test, which keeps
        // enabled.at(i) in range in the loop.
        QCOMPARE(buttons.size(), enabled.size());
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons.at(i)->text(), QString("Refund"));
            QCOMPARE(buttons.at(i)->isEnabled(), enabled.at(i));
        }
        // Rows without an enabled button end here. Nothing was clicked, so savedAfterRefund is
        // empty, and calling an empty std::function throws.
        if (!enabled.contains(true))
            return;
        // Position 1 is the older, completed sale, whose id is in kept.
        buttons.at(1)->click();
        QCOMPARE(asked, QList<qint64>{kept});
        QVERIFY(dialog->isVisible()); // a refund is not a reprint
        // Once the refund is saved the list is read again: the sale was cancelled meanwhile.
        QueryBuilder::table("sales").where("id", kept).update({{"status", "cancelled"}});
        savedAfterRefund();
        // The buttons are asked for again because re-reading the list may replace them; pointers
        // from the earlier list should not be used after the callback. Both rows are still listed,
        // now with the older one disabled too.
        QCOMPARE(dialog->refundButtons().size(), 2);
        QVERIFY(!dialog->refundButtons().at(1)->isEnabled());
    }

    // An English till: a sale of a customer with an Arabic name reads "name · age" from the
    // left, not "minutes ago 20 · عميل 2" as a right-to-left line.
    void latestInvoiceReadsNameThenAge()
    {
        TillScreenFixture f;
        const qint64 customer = QueryBuilder::table("contacts")
                                    .insert({{"type", "customer"}, {"name", "عميل 2"}, {"contact_number", 2}})
                                    .lastInsertId;
        // The invoice is dated 20 minutes back, so the age text contains "20".
        QueryBuilder::table("sales").insert({{"invoice_number", 1}, {"status", "completed"}, {"grand_total", 95.6},
                                             {"customer_id", customer},
                                             {"invoice_date", QDateTime::currentDateTime().addSecs(-20 * 60).toString("yyyy-MM-dd HH:mm:ss")}});
        TillPage *till = f.openTill();
        QVERIFY(till);
        auto *dialog = new RecentInvoicesDialog(*f.session, till);
        dialog->show();
        QCOMPARE(dialog->rowCount(), 1);
        QLabel *who = TillScreenFixture::labelWith(dialog, QStringLiteral("ago"));
        QVERIFY(who);
        const QString text = who->text();
        const qsizetype name = text.indexOf(QStringLiteral("عميل"));
        // The customer's name ends in "2", which does not match "20", so this finds the age and
        // not part of the name.
        const qsizetype age = text.indexOf(QStringLiteral("20"));
        QVERIFY2(name >= 0 && age > name, qPrintable(text));
        // The order of characters in the string says nothing about where they are painted once
        // Arabic and English mix. The drawn positions are therefore compared as well as the
        // indexes.
        QVERIFY2(TillScreenFixture::drawnAt(who, name) < TillScreenFixture::drawnAt(who, age), qPrintable(text));
        dialog->close();
    }

    // A cashier who holds the till's right alone sells, and the sale is read back and
    // reprinted: the reads of a stored sale answer the till's right.
    void cashierReprintsTheLastSale()
    {
        TillScreenFixture f;
        // Printing switched off: the reprint opens the preview instead of the paper.
        f.session->settings().set("invoice_options", QJsonObject{{"print_mode", "stop"}});
        f.session->auth().logout();
        f.addUser("cashier", "secret1", false, f.addRole("Cashier", {"pos.use"}));
        f.session->auth().login("cashier", "secret1");
        QVERIFY(f.session->auth().isLoggedIn());
        const qint64 tea = f.addProduct("Green tea", 12.5, "6281000000017", 8);
        TillPage *till = f.openTill();
        QVERIFY(till);
        QVERIFY(till->till().addProduct(tea));
        QPushButton *cash = till->footer()->payButton("cash");
        QVERIFY(cash && cash->isEnabled());
        cash->click();
        // Paying finishes through the event loop; a positive id is the sign that the sale was
        // stored.
        QTRY_VERIFY(till->till().lastSaleId() > 0);
        QVERIFY(!f.toasted("Rejected Proccess"));
        const SqlRows sales = f.session->store<SaleRecords>().list().data;
        QCOMPARE(sales.size(), 1); // the sale read back with its names, first in the sales list
        QCOMPARE(sales.first().toInt("id"), till->till().lastSaleId());

        // The spy has to exist before the action runs, as it records only signals emitted after
        // its creation.
        QSignalSpy preview(&f.session->store<PrintDispatch>(), &PrintDispatch::dialogRequested);
        // The offscreen platform has no screen for the print dialog itself.
        QTest::ignoreMessage(QtWarningMsg, "print dialog unavailable: no screen to show it on");
        till->runAction("print_last_invoice");
        QTRY_COMPARE(preview.size(), 1);
        // The first argument of the first signal carries the document; finding the product's name
        // in it shows that the stored sale was rendered with its lines.
        QVERIFY(preview.first().first().toString().contains("Green tea"));
        QVERIFY(!f.toasted("Nothing to print"));
    }

    // The limit applies to a note handed to the constructor too, not just to typing: 600
    // characters go in and the first view already holds 500.
    void noteStopsAtFiveHundred()
    {
        SaleNoteDialog dialog(QString(600, QChar('x')));
        QCOMPARE(dialog.editor()->toPlainText().size(), 500);
    }

    void unitPickerAddsThePack()
    {
        TillScreenFixture f;
        const qint64 water = f.addProduct("Water", 1, "7770001", 30);
        const qint64 unit = QueryBuilder::table("units").insert({{"name", "Carton"}, {"short_name", "ctn"}}).lastInsertId;
        // The pack holds 12 pieces and has its own price of 10, deliberately different from 12 x
        // 1, so the test can tell which one the cart took.
        QueryBuilder::table("product_units")
            .insert({{"product_id", water}, {"unit_id", unit}, {"factor", 12}, {"sale_price", 10}, {"is_active", 1}});
        TillPage *till = f.openTill();
        QVERIFY(till);
        // Activating a product on the page goes through the unit choice, so nothing is in the cart
        // until the picker has been answered.
        till->activateProduct(water);
        auto *picker = till->findChild<ModernUnitPicker *>();
        QVERIFY(picker);
        // The two units are the product's own and the carton; the carton is at position 1.
        QCOMPARE(picker->units().size(), 2);
        QVERIFY(Screenshots::save(Screenshots::grab(picker), "till-unit-picker-en"));
        picker->choose(1);
        QCOMPARE(till->till().cart().lines().size(), 1);
        QCOMPARE(till->till().cart().lines().first().unitFactor, 12.0);
        QCOMPARE(till->till().cart().lines().first().unitPrice, 10.0);
    }

    void variantGroupsOfferOnlyWhatExists()
    {
        // Each attribute entry carries the attribute's id, the value's id and their two labels.
        // Colour is attribute 1 with values 10 and 11, size is attribute 2 with values 20 and 21.
        const auto variant = [](qint64 id, qint64 color, qint64 size) {
            SaleProduct product;
            product.id = id;
            product.attributes = {{1, color, "Color", color == 10 ? "Red" : "Blue"}, {2, size, "Size", size == 20 ? "S" : "M"}};
            return product;
        };
        // Red comes in S and M, Blue in S alone. The missing Blue M is what the choice has to rule
        // out.
        VariantChoice choice({variant(1, 10, 20), variant(2, 10, 21), variant(3, 11, 20)});
        QCOMPARE(choice.attributes().size(), 2);
        QVERIFY(!choice.complete());
        choice.toggle(1, 11);              // Blue exists only in S
        QVERIFY(choice.enabled(2, 20));
        QVERIFY(!choice.enabled(2, 21));
        choice.toggle(2, 20);
        QCOMPARE(choice.match().value().id, 3);
        choice.toggle(1, 11);              // choosing again clears it
        // Size S is still chosen, but one attribute of two is not enough to be complete or to name
        // a variant.
        QVERIFY(!choice.complete());
        QVERIFY(!choice.match());
    }

    void priceCheckRecord_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<double>("price");
        QTest::addColumn<QVariant>("discounted");
        QTest::addColumn<bool>("stockShown");
        // Ten percent of 100 is 10, above the maximum of 5. The expected 90 shows that the cap is
        // left out; with it the price would be 95.
        const QVariantMap offer{{"has_offer", 1}, {"offer_id", 1}, {"offer_type", "percentage"}, {"offer_value", 10},
                                {"offer_max_discount", 5}, {"offer_name", "Ten off"}};
        QVariantMap single = offer;
        // Every column the catalogue's look-up selects: the record reads them checked.
        single.insert({{"name", "Rice"},
                       {"sale_price", 100},
                       {"product_type", "single"},
                       {"allow_stock", 1},
                       {"stock_quantity", 3},
                       {"parent_id", QVariant()},
                       {"image", QVariant()},
                       {"parent_image", QVariant()},
                       {"category_name", "Grains"},
                       {"brand_name", QVariant()},
                       {"unit_short_name", "kg"},
                       {"unit_name", "Kilogram"},
                       {"tax_rate_id", QVariant()},
                       {"tax_rate_name", QVariant()},
                       {"tax_rate_value", QVariant()}});
        QTest::newRow("the cap applies per sale line, not here") << single << 100.0 << QVariant(90.0) << true;
        QVariantMap pack = single;
        pack.insert("matched_unit", QVariantMap{{"unit_price", 450}, {"unit_name", "Sack"}});
        // An invalid QVariant in the discounted column means that the record must hold no
        // discounted price at all, which is different from a price of zero.
        QTest::newRow("a pack shows its own price without the offer") << pack << 450.0 << QVariant() << true;
        QVariantMap tiered = single;
        tiered.insert("offer_type", "tiered");
        QTest::newRow("a tiered offer has no discounted price") << tiered << 100.0 << QVariant() << true;
        QVariantMap combo = single;
        combo.insert("product_type", "combo");
        QTest::newRow("a combo shows no stock") << combo << 100.0 << QVariant(90.0) << false;
    }

    void priceCheckRecord()
    {
        QFETCH(QVariantMap, row);
        QFETCH(double, price);
        QFETCH(QVariant, discounted);
        QFETCH(bool, stockShown);
        const PriceCheckRecord record = PriceCheckRecord::from(row, true, true);
        QCOMPARE(record.price, price);
        // Presence is compared before the value, so the optional is dereferenced only when it
        // holds something. For the single product the savings are 100 - 90 = 10.
        QCOMPARE(record.discountedPrice.has_value(), discounted.isValid());
        if (discounted.isValid()) {
            QCOMPARE(*record.discountedPrice, discounted.toDouble());
            QCOMPARE(record.savings, price - discounted.toDouble());
        }
        QCOMPARE(record.stockShown, stockShown);
    }

    void priceCheckerLooksUpAndGoesIdle()
    {
        TillScreenFixture f;
        SettingStore &settings = f.session->settings();
        settings.set("allow_barcode_scan", true);
        f.addProduct("Olive oil", 42, "4440001", 5, "OIL-1");
        const qint64 shirt = f.addProduct("Shirt", 0, "4440009", -1, {}, "variation");
        Q_UNUSED(shirt);
        TillPage *till = f.openTill();
        QVERIFY(till);
        PriceCheckerDialog *checker = PriceCheckerDialog::openFor(*f.session, till);
        QVERIFY(checker->isVisible());
        // The padding stands for what a scan or a paste may bring along; the code is trimmed
        // before the search.
        checker->lookUp("  4440001 ");
        QVERIFY(checker->record());
        QCOMPARE(checker->record()->price, 42.0);
        // The field is emptied after a look-up so the next code does not get appended to this one.
        QVERIFY(checker->input()->text().isEmpty());
        QVERIFY(Screenshots::save(Screenshots::grab(checker), "till-price-checker-en"));
        // The shirt has variants, so its record is flagged as a parent.
        checker->lookUp("4440009");
        QVERIFY(checker->record()->variationParent);
        // With SKUs switched off a SKU finds nothing.
        settings.set("allow_sku", false);
        checker->lookUp("OIL-1");
        QVERIFY(checker->notFound());
        QCOMPARE(checker->lastCode(), QString("OIL-1"));
        QVERIFY(checker->idleTimer()->isActive());
        QCOMPARE(checker->idleTimer()->interval(), 25000);
        // Restarting the timer with a shorter interval keeps its connection, so the real idle
        // handler runs. It must clear both the not-found state and the last code.
        checker->idleTimer()->start(10); // the 25 s, shortened
        QTRY_VERIFY(!checker->notFound());
        QVERIFY(checker->lastCode().isEmpty());
        checker->close();
    }
};

// Supplies main() with a QApplication and runs the slots. The .moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TillDialogsTest)
#include "tst_TillDialogs.moc"
