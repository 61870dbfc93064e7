/*
 * Tests installment plans from the schedule editor up to the page that lists them. The builder is
 * tried alone first, then inside the plan dialog, where its payments feed the preview and the
 * validation, and last through the page, which also opens the product assignment. Plans are seeded
 * through the session's store, except one with a wrong total that is written straight to the
 * database. Amounts and shares are fixed numbers, so a change in rounding or in the order of the
 * calculation shows up here.
 */
#include "app/data/QueryBuilder.h"
#include "app/offers/ui/AssignProductsDialog.h"
#include "app/operations/InstallmentPlanStore.h"
#include "app/operations/ui/InstallmentPlanDialog.h"
#include "app/operations/ui/InstallmentPlansPage.h"
#include "app/operations/ui/OperationsRoutes.h"
#include "app/operations/ui/ScheduleBuilder.h"
#include "app/shell/ListStore.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <QtTest>

namespace {

// Turns bare percentages into payments due one month apart with an empty label: {50, 50} becomes
// 50% after 1 month and 50% after 2 months. No check is made on the total, so wrong schedules can
// be built too.
QList<installment::PlanItem> shares(const QList<double> &values)
{
    QList<installment::PlanItem> items;
    int due = 0;
    for (double value : values)
        items.append({QString(), value, ++due, QStringLiteral("months")});
    return items;
}

qint64 addProduct(const QString &name)
{
    return QueryBuilder::table("products").insert({{"name", name}, {"product_type", "single"}, {"is_active", 1}}).lastInsertId;
}

} // namespace

// The plan form, its schedule builder and preview, the plans page and the product
// assignment, on a real database file.
class TestInstallmentPlanScreens : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void builderSplitsAddsAndWarns()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        ScheduleBuilder builder;
        QVERIFY(!builder.isTotalOff()); // no payments: nothing to warn about
        // Asks for 3 payments spaced 2 units apart, which puts them at 2, 4 and 6.
        builder.setGenerator(3, 2, "weeks"); // an unknown unit reads as months
        builder.generate();
        const QList<installment::PlanItem> generated = builder.payments();
        QCOMPARE(generated.size(), 3);
        // 100 / 3 is cut to four decimals, and the last payment takes what is left: 33.3333 +
        // 33.3333 + 33.3334 = 100. Without that remainder the builder would warn about its own
        // schedule.
        QCOMPARE(generated.at(0).sharePercent, 33.3333);
        QCOMPARE(generated.at(2).sharePercent, 33.3334);
        QCOMPARE(generated.at(2).dueAfterValue, 6);
        QCOMPARE(generated.at(2).dueAfterType, QStringLiteral("months"));
        builder.addPayment(); // the shares totalled 100: split again over four
        QCOMPARE(builder.payments().size(), 4);
        QCOMPARE(builder.payments().at(3).sharePercent, 25.0);
        // The added payment keeps the spacing of 2: the last one was due at 6, so this one is due
        // at 8.
        QCOMPARE(builder.payments().at(3).dueAfterValue, 8);
        // 30 + 30 = 60, so the total is off and the warning must appear.
        builder.setPayments(shares({30, 30}));
        QVERIFY(builder.isTotalOff());
        QVERIFY(builder.totalText().contains(QStringLiteral("The shares should add up to 100%.")));
        builder.removePayment(1);
        QCOMPARE(builder.payments().size(), 1);
    }

    void previewFollowsTheFormula()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        InstallmentPlanDialog dialog(*fixture.session);
        dialog.downPaymentField()->setValue(20);
        dialog.interestField()->setValue(10);
        dialog.schedule()->setPayments(shares({50, 50}));
        // The figures fit a price of 1000. The 20% down payment is 200, and 10% interest on the
        // remaining 800 is 80. The 880 then splits into two payments of 440, and 200 + 880 gives
        // 1080. The five rows are the down payment, the interest, the two payments and the total.
        const auto rows = dialog.previewRows();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(0).second, QStringLiteral("200.00"));
        QCOMPARE(rows.at(1).second, QStringLiteral("80.00"));
        QCOMPARE(rows.at(2).second, QStringLiteral("440.00"));
        QCOMPARE(rows.at(3).second, QStringLiteral("440.00"));
        QCOMPARE(rows.last(), qMakePair(QStringLiteral("Plan Total"), QStringLiteral("1080.00")));
        dialog.interestField()->setValue(0);
        QCOMPARE(dialog.previewRows().size(), 4); // no interest row at 0
    }

    // Each refused row breaks a single rule and is right in the rest, so exactly one message is
    // expected. An empty problem means that the plan must be saved.
    void formValidatesThenSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("down");
        QTest::addColumn<QList<double>>("payments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no name") << "" << 0.0 << QList<double>{100} << "Plan Name is required.";
        // This text is a marker and not the expected message; the test then asks just for some
        // error on the name field.
        QTest::newRow("taken name") << "Taken" << 0.0 << QList<double>{100} << "validate.unique";
        QTest::newRow("down above 100") << "Plan" << 150.0 << QList<double>{100} << "Down Payment % cannot be more than 100%";
        QTest::newRow("no share") << "Plan" << 0.0 << QList<double>{0} << "Add at least one payment with a share.";
        QTest::newRow("shares off") << "Plan" << 0.0 << QList<double>{30, 30} << "The shares should add up to 100%.";
        // 60 + 40 already makes 100, and the share of 0 must neither upset the total nor reach the
        // database.
        QTest::newRow("valid") << "Plan" << 10.0 << QList<double>{60, 40, 0} << "";
    }

    void formValidatesThenSaves()
    {
        QFETCH(QString, name);
        QFETCH(double, down);
        QFETCH(QList<double>, payments);
        QFETCH(QString, problem);
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        // The stored plan serves twice: it makes the name "Taken" clash, and it is the one plan
        // that must still be alone after a refused save.
        fixture.session->store<InstallmentPlanStore>().createOrUpdate({"Taken", 0, 0, {}, true, shares({100})});
        InstallmentPlanDialog dialog(*fixture.session);
        // The spy is connected before submit(), since it records only signals sent after it was
        // made.
        QSignalSpy saved(&dialog, &InstallmentPlanDialog::saved);
        dialog.nameField()->setValue(name);
        dialog.downPaymentField()->setValue(down);
        dialog.schedule()->setPayments(shares(payments));
        dialog.submit();
        if (problem.isEmpty()) {
            QCOMPARE(saved.count(), 1);
            // The signal's first argument is the id of the saved plan, which leads to its stored
            // payments.
            const qint64 id = saved.first().first().toLongLong();
            QCOMPARE(InstallmentPlanStore::loadPayments(id).size(), 2); // the share of 0 is not saved
            return;
        }
        QCOMPARE(saved.count(), 0);
        // Joining the three error texts catches extra messages as well: an error on a second field
        // would make the joined text differ from the expected one.
        const QString shown = dialog.nameField()->errorMessage() + dialog.downPaymentField()->errorMessage() +
                              dialog.schedule()->error();
        if (problem == QLatin1String("validate.unique"))
            QVERIFY2(!dialog.nameField()->errorMessage().isEmpty(), qPrintable(shown));
        else
            QCOMPARE(shown, problem);
        QCOMPARE(QueryBuilder::table("installment_plans").count(), qint64(1));
    }

    void pageListsAssignsAndRenders_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void pageListsAssignsAndRenders()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        InstallmentPlanStore &plans = fixture.session->store<InstallmentPlanStore>();
        // This plan is created first and the list shows the newest first, so it is row 1 below and
        // "Off plan" is row 0.
        const qint64 good = plans.createOrUpdate({QString::fromUtf8("خطة ١٢ شهرًا"), 20, 10, {}, true, shares({50, 50})});
        // A plan whose shares an earlier build let through: the list still warns of it.
        const qint64 off = QueryBuilder::table("installment_plans").insert({{"name", "Off plan"}}).lastInsertId;
        // Two shares of 30 make 60, written around the store and the form's validation so that the
        // list has a wrong total to warn about.
        for (int i = 0; i < 2; ++i)
            QueryBuilder::table("installment_plan_items").insert({{"plan_id", off}, {"sort", i}, {"share_percent", 30}});
        const qint64 phone = addProduct("Phone X");
        addProduct("Tablet Y");

        RouterView &view = fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("installment-plans.index")));
        QTRY_VERIFY(fixture.page<InstallmentPlansPage>() != nullptr);
        InstallmentPlansPage *page = fixture.page<InstallmentPlansPage>();
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(2));
        QCOMPARE(InstallmentPlansPage::paymentsText(page->store()->data().at(0)), QStringLiteral("2  ⚠"));
        QCOMPARE(InstallmentPlansPage::paymentsText(page->store()->data().at(1)), QStringLiteral("2"));
        // The warning mark says what it warns of.
        const DataTableModel *model = page->table()->model();
        // The column is found by its translated heading, so the test does not depend on column
        // order. If no heading matches, the index is out of range, its data is empty and the
        // comparison below fails.
        int payments = 0;
        while (payments < model->columnCount() && model->headerData(payments, Qt::Horizontal).toString() != t("Payments"))
            ++payments;
        QCOMPARE(model->index(0, payments).data(Qt::ToolTipRole).toString(), t("The shares should add up to 100%."));
        // A plan whose shares add up has nothing to explain, so its tooltip just repeats the cell.
        QCOMPARE(model->index(1, payments).data(Qt::ToolTipRole).toString(), model->index(1, payments).data().toString());

        auto *assign = qobject_cast<AssignProductsDialog *>(page->openAssign(page->store()->data().at(1)));
        QVERIFY(assign);
        assign->search();
        QTRY_COMPARE(assign->results().size(), 2);
        // The phone is picked by id, because the order of the search results is not part of the
        // test.
        for (const SqlRow &product : assign->results())
            if (product.toInt("id") == phone)
                assign->setChosen(product, true);
        QTRY_COMPARE(assign->selectedIds(), QList<qint64>{phone});
        // Lets pending layout and paint events run, so that the picture shows the product as
        // chosen.
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(assign), QStringLiteral("plans-assign-%1").arg(locale)));
        assign->save();
        QCOMPARE(InstallmentPlanStore::loadAssignedProductIds(good), QList<qint64>{phone});
        // The page has to pick up the new count by itself after the save, so the test waits for it
        // instead of reloading.
        QTRY_COMPARE(page->store()->data().at(1).toInt("products_count"), qint64(1));
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("plans-page-%1").arg(locale)));

        QDialog *form = page->openPlanForm(page->store()->data().at(1));
        QVERIFY(Screenshots::save(Screenshots::grab(form), QStringLiteral("plans-form-%1").arg(locale)));
        QWidget *content = form->findChild<QWidget *>(QStringLiteral("planFormContent"));
        QVERIFY(content);
        // The content widget is also grabbed by itself, because a widget's own grab covers its
        // full size even where a parent clips it.
        QVERIFY(Screenshots::save(content->grab().toImage(), QStringLiteral("plans-form-content-%1").arg(locale)));
        form->close();
        QDialog *details = page->openDetails(page->store()->data().at(1));
        QVERIFY(Screenshots::save(Screenshots::grab(details), QStringLiteral("plans-details-%1").arg(locale)));
        details->close();
    }
};

QTEST_MAIN(TestInstallmentPlanScreens)
#include "tst_InstallmentPlanScreens.moc"
