/*
 * These tests drive the shift widgets with real key events against a working session and database,
 * then read the result back from the store, the stored rows and the visible labels. A test first
 * builds a ShiftScreen, which settles sign-in, settings, language, theme and toasts, and then
 * creates widgets on its session. The fixture is declared before them, so the widgets are
 * destroyed while the session still exists. Widgets and test code share the session's one
 * ShiftStore, which is how a shift started in code shows up on a button.
 */
#include "app/payments/LedgerFixture.h"

#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/operations/ui/CloseShiftDialog.h"
#include "app/operations/ui/FigureSection.h"
#include "app/operations/ui/ShiftIndicator.h"
#include "app/operations/ui/StartShiftDialog.h"
#include "app/shell/ui/StatusTag.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/ToastWindow.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "app/shell/ToolStore.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A shift screen's session: the ledger fixture in a language, with toasts and the theme.
struct ShiftScreen : LedgerFixture
{
    explicit ShiftScreen(const QString &locale = QStringLiteral("en"), const QStringList &permissions = {},
                         const QString &mode = QStringLiteral("light"))
    {
        session->settings().set("allow_shift", true);
        // The base constructor has already signed in an administrator, so a cashier with limited
        // permissions needs that login ended first. An empty list keeps the administrator.
        if (!permissions.isEmpty()) {
            session->auth().logout();
            signInCashier(permissions);
        }
        Translator::instance().setLocale(locale);
        // Layout direction belongs to the whole application, so an Arabic test would leave later
        // ones mirrored if the destructor did not set it back.
        QGuiApplication::setLayoutDirection(locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        ThemeManager::apply(session->tool().effectiveTheme(), session->tool().effectiveColorName(), mode);
        ToastService::setCurrent(&toasts);
    }
    ~ShiftScreen()
    {
        // The body of a destructor runs before the members are destroyed, so the current service
        // is cleared while toasts is still alive and no pointer to a dead object remains.
        ToastService::setCurrent(nullptr);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    ShiftStore &shifts() { return session->store<ShiftStore>(); }
    ToastService toasts;
};

// Keys go to the inner line edit so the field handles them as it would a user's typing. The clear
// comes first because a field may already hold a value, and with an empty text it is the only
// effect.
void type(FormNumber *field, const QString &text)
{
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

// Visibility is asked relative to the window, so labels of a dialog that was never shown still
// count, while labels hidden inside it are left out.
QStringList labelsOf(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        if (label->isVisibleTo(widget->window()))
            texts << label->text();
    return texts;
}

} // namespace

class TestShiftScreens : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void gateOffShowsNoIndicatorAndNeverPrompts()
    {
        ShiftScreen fx;
        // The fixture switched the gate on; it has to be off before the indicator is built, as the
        // test checks the indicator's first state.
        fx.session->settings().set("allow_shift", false);
        ShiftIndicator indicator(*fx.session);
        QVERIFY(indicator.isHidden());
        StartShiftDialog *prompt = StartShiftDialog::mount(*fx.session, &indicator);
        QList<bool> answers;
        // With the gate off the callback gets true before requireActive returns, which is why the
        // next line compares without waiting.
        fx.shifts().requireActive([&](bool ok) { answers << ok; });
        QCOMPARE(answers, QList<bool>{true});
        QVERIFY(!prompt->isVisible());
    }

    void promptStartsTheShiftAndAnswersEveryWaiter()
    {
        ShiftScreen fx;
        QWidget host;
        ShiftIndicator indicator(*fx.session, false, false, &host);
        StartShiftDialog *prompt = StartShiftDialog::mount(*fx.session, &host);
        QCOMPARE(StartShiftDialog::mount(*fx.session, &host), prompt); // one per page
        host.show();
        QCOMPARE(indicator.button()->text(), QStringLiteral("Start Shift"));

        QList<bool> answers;
        // Two callers wait on the same prompt. Starting one shift has to answer both, each once,
        // so neither action is lost or run twice.
        fx.shifts().requireActive([&](bool ok) { answers << ok; });
        fx.shifts().requireActive([&](bool ok) { answers << ok; });
        QTRY_VERIFY(prompt->isVisible());
        QCOMPARE(prompt->openingField()->value().toDouble(), 0.0);
        type(prompt->openingField(), "150.5");
        QTest::keyClick(prompt->openingField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(answers, (QList<bool>{true, true}));
        QVERIFY(!prompt->isVisible());
        QCOMPARE(fx.shifts().active()->toDouble("opening_balance"), 150.5);
        // The database is new for this fixture, so the first shift gets number 1.
        QCOMPARE(indicator.button()->text(), QStringLiteral("SFT-00001"));
        QCOMPARE(fx.toasts.toasts().last()->message().detail, QStringLiteral("Shift started successfully"));
    }

    void promptReopensAtZeroAndCancelAbandons_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }

    void promptReopensAtZeroAndCancelAbandons()
    {
        QFETCH(bool, byEscape);
        ShiftScreen fx;
        QWidget host;
        host.show();
        StartShiftDialog *prompt = StartShiftDialog::mount(*fx.session, &host);
        QList<bool> answers;
        fx.shifts().requireActive([&](bool ok) { answers << ok; });
        // The 70 is abandoned on purpose: the second opening must show 0, not the amount left from
        // the cancelled attempt.
        type(prompt->openingField(), "70");
        if (byEscape)
            QTest::keyClick(prompt, Qt::Key_Escape);
        else
            prompt->reject();
        // Cancelling answers the waiter with false instead of leaving it pending, and no shift is
        // started.
        QCOMPARE(answers, QList<bool>{false});
        QVERIFY(!fx.shifts().promptVisible());
        QVERIFY(!fx.shifts().active());
        fx.shifts().requireActive([&](bool ok) { answers << ok; });
        QTRY_VERIFY(prompt->isVisible());
        QCOMPARE(prompt->openingField()->value().toDouble(), 0.0);
        prompt->reject();
    }

    void closeWaitsForACountedCash_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        // An empty field and a typed 0 both convert to the number 0, so the dialog has to tell
        // "not counted" from "counted nothing". Only the first keeps the button disabled.
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("zero is a count") << "0" << true;
        QTest::newRow("an amount") << "99.5" << true;
    }

    void closeWaitsForACountedCash()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        ShiftScreen fx;
        fx.shifts().start(100);
        CloseShiftDialog dialog(*fx.session);
        QVERIFY(!dialog.closeButton()->isEnabled());
        QCOMPARE(dialog.closeButton()->toolTip(), QStringLiteral("Enter the counted cash to close the shift"));
        type(dialog.countedField(), typed);
        QCOMPARE(dialog.closeButton()->isEnabled(), enabled);
        // Return must obey the same condition as the button: with nothing typed it leaves the
        // shift open.
        QTest::keyClick(dialog.countedField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(!fx.shifts().active(), enabled);
        if (enabled) {
            const SqlRow stored = QueryBuilder::table("shifts").first().first();
            QCOMPARE(stored.text("status"), QStringLiteral("closed"));
            QCOMPARE(stored.toDouble("closing_cash"), typed.toDouble());
        }
    }

    // The running cash-sales total can drift from the documents (a sale edited later); the
    // dialog shows what closing stores, so its verdict is the stored one.
    void closeShowsTheFiguresClosingStores()
    {
        ShiftScreen fx;
        const SqlRow shift = fx.shifts().start(100);
        const qint64 customer = LedgerFixture::addContact("customer");
        const qint64 sale = LedgerFixture::addDocument("sale", customer, 100, 100, shift.value("id"));
        QueryBuilder::table("sales").where("id", sale).update({{"status", "completed"}});
        // The running total takes 100 here, and the edit below lowers the document to 80 without
        // telling the store. Recomputed from documents, the safe holds 100 opening + 80 = 180, so
        // a count of 180 balances; the running total would have expected 200 and shown 20 missing.
        fx.shifts().recordSale(100, 100, "cash");
        QueryBuilder::table("sales").where("id", sale).update({{"grand_total", 80}, {"paid_amount", 80}});

        CloseShiftDialog dialog(*fx.session);
        QCOMPARE(dialog.figures().totals.cashSalesTotal, 80.0);
        QCOMPARE(dialog.figures().cashInSafe, 180.0);
        type(dialog.countedField(), "180");
        QVERIFY(labelsOf(&dialog).contains(QStringLiteral("Balanced")));
        dialog.closeShift();
        const SqlRow stored = *fx.shifts().findWithJoins(shift.value("id"));
        // The fallback of -1 makes an absent difference fail instead of passing as 0.
        QCOMPARE(ShiftStore::summary(stored).cashDifference.value_or(-1), 0.0);
    }

    void withoutDetailsOnlyTheCount()
    {
        ShiftScreen fx(QStringLiteral("en"), {"pos.use"});
        fx.shifts().start(100);
        CloseShiftDialog dialog(*fx.session);
        QVERIFY(!dialog.totalsPanel());
        QVERIFY(!dialog.comparisonPanel());
        QVERIFY(!dialog.printButton());
        const QStringList texts = labelsOf(&dialog);
        QVERIFY(texts.contains(QStringLiteral("Count the cash in the drawer, enter it below, then end the shift")));
        QVERIFY(!texts.contains(QStringLiteral("Total Cash in Safe")));
        // The count of 12 is far from the opening 100, yet the shift closes: a cashier without the
        // details is not stopped by a difference.
        type(dialog.countedField(), "12");
        dialog.closeShift();
        QVERIFY(!fx.shifts().active());
    }

    void rendered_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::newRow("ar light") << "ar" << "light";
        QTest::newRow("en light") << "en" << "light";
        QTest::newRow("ar dark") << "ar" << "dark";
    }

    void rendered()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        ShiftScreen fx(locale, {}, mode);
        QWidget bar;
        // The bar owns the indicator and is grabbed twice, before and after the shift starts, so
        // the second picture also depends on the widget following the store.
        auto *indicator = new ShiftIndicator(*fx.session, false, false, &bar);
        bar.resize(200, 48);
        QVERIFY(Screenshots::save(Screenshots::grab(&bar), QStringLiteral("shift-indicator-start-%1-%2").arg(locale, mode)));
        StartShiftDialog prompt(*fx.session);
        QVERIFY(Screenshots::save(Screenshots::grab(&prompt), QStringLiteral("shift-prompt-%1-%2").arg(locale, mode)));

        const SqlRow shift = fx.shifts().start(100);
        const qint64 customer = LedgerFixture::addContact("customer");
        const qint64 sale = LedgerFixture::addDocument("sale", customer, 250, 250, shift.value("id"));
        QueryBuilder::table("sales").where("id", sale).update({{"status", "completed"}});
        LedgerFixture::addDocument("sale", customer, 120, 120, shift.value("id"), "card");
        // The id of the card sale was not kept; it is the one card row in this database, so the
        // method is enough to find it.
        QueryBuilder::table("sales").where("payment_method", "card").update({{"status", "completed"}});
        QVERIFY(Screenshots::save(Screenshots::grab(&bar), QStringLiteral("shift-indicator-open-%1-%2").arg(locale, mode)));
        Q_UNUSED(indicator);
        CloseShiftDialog dialog(*fx.session);
        // Cash should be 100 opening + 250 cash sale = 350, with the 120 card sale left out, so
        // 340 pictures a shortage of 10.
        type(dialog.countedField(), "340");
        QVERIFY(Screenshots::save(Screenshots::grab(&dialog), QStringLiteral("shift-close-%1-%2").arg(locale, mode)));
        // The fixture's destructor does not touch the theme, so the dark row puts the light mode
        // back itself.
        ThemeManager::apply(fx.session->tool().effectiveTheme(), fx.session->tool().effectiveColorName(), "light");
    }
};

QTEST_MAIN(TestShiftScreens)
#include "tst_ShiftScreens.moc"
