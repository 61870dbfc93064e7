/*
 * Feeds the installment plan, table and shift stores good and bad form values and checks the
 * outcome. A data function fills rows of input plus the expected message, and the test of the same
 * name runs once per row on a fresh LedgerFixture. An empty message means the call must succeed;
 * otherwise the refusal must match the text. For plans and tables, an accepted row is then read
 * back through the id the store returned and compared with the input after any clamping.
 */
#include "app/payments/LedgerFixture.h"

#include "app/i18n/Translator.h"
#include "app/operations/InstallmentPlanStore.h"
#include "app/operations/ShiftStore.h"
#include "app/operations/TableStore.h"
#include "support/RefusalCheck.h"

#include <QtTest>

#include <algorithm>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares false with every number, so a plain range check can let it through; it has its own
// rows for that reason.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using Shares = QList<double>;

} // namespace

// Installment plans, restaurant tables and shifts, tried through their stores' public calls
// with what their forms refuse: each is refused in the user's language with every table as it
// was, or stored as given.
class TestOperationFigures : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row, and the expected messages below are English text.
    void init() { Translator::instance().setLocale(QStringLiteral("en")); }
    void cleanup() { Translator::instance().setLocale(QStringLiteral("ar")); }

    // The percentages travel as QVariant so that one column can hold numbers, NaN, infinity and
    // text such as "abc".
    void plans_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("down");
        QTest::addColumn<QVariant>("interest");
        QTest::addColumn<Shares>("shares");
        QTest::addColumn<int>("due");
        QTest::addColumn<QString>("error");
        const QString offHundred = QStringLiteral("The shares should add up to 100%.");
        const QString noShare = QStringLiteral("Add at least one payment with a share.");
        QTest::newRow("valid") << "Easy" << QVariant(20) << QVariant(10) << Shares{50, 50} << 1 << "";
        // None of these shares is exact in binary, so their sum can miss 100 by a rounding error
        // and must still pass.
        QTest::newRow("within a hundredth") << "Easy" << QVariant(0) << QVariant(0) << Shares{33.3333, 33.3333, 33.3334}
                                            << 1 << "";
        QTest::newRow("shares of 60 %") << "Easy" << QVariant(0) << QVariant(0) << Shares{30, 30} << 1 << offHundred;
        QTest::newRow("shares of 180 %") << "Easy" << QVariant(0) << QVariant(0) << Shares{90, 90} << 1 << offHundred;
        // These add up to 100, so only a check on the single share can refuse them.
        QTest::newRow("a share of -50") << "Easy" << QVariant(0) << QVariant(0) << Shares{-50, 150} << 1
                                        << "Share % must be a valid non-negative number.";
        // The sum is wrong here too, yet the message about the single share is the one expected,
        // so that check comes first.
        QTest::newRow("a share of 150") << "Easy" << QVariant(0) << QVariant(0) << Shares{150} << 1
                                        << "Share % cannot be more than 100%";
        QTest::newRow("a share of NaN") << "Easy" << QVariant(0) << QVariant(0) << Shares{kNaN, 100} << 1
                                        << "Share % must be a valid non-negative number.";
        // With no payments the sum is 0, but the message must ask for a payment rather than
        // complain about the total.
        QTest::newRow("an empty plan") << "Easy" << QVariant(0) << QVariant(0) << Shares{} << 1 << noShare;
        QTest::newRow("no name") << "  " << QVariant(0) << QVariant(0) << Shares{100} << 1 << "Plan Name is required.";
        QTest::newRow("a name of 192") << QString(192, QLatin1Char('p')) << QVariant(0) << QVariant(0) << Shares{100} << 1
                                       << "Plan Name may not be longer than 191 characters.";
        QTest::newRow("due after -3") << "Easy" << QVariant(0) << QVariant(0) << Shares{100} << -3
                                      << "Due After must be a valid non-negative number.";
        // Infinity is refused by the upper bound, with the same message as 1e300, while NaN gets
        // the message for an invalid number.
        QTest::newRow("interest of infinity") << "Easy" << QVariant(0) << QVariant(kInf) << Shares{100} << 1
                                              << "The Interest % field may not be greater than 1,000,000,000.";
        QTest::newRow("interest of 1e300") << "Easy" << QVariant(0) << QVariant(1e300) << Shares{100} << 1
                                           << "The Interest % field may not be greater than 1,000,000,000.";
        // The bound itself is allowed.
        QTest::newRow("interest at the bound") << "Easy" << QVariant(0) << QVariant(1e9) << Shares{100} << 1 << "";
        QTest::newRow("interest NaN") << "Easy" << QVariant(0) << QVariant(kNaN) << Shares{100} << 1
                                      << "Interest % must be a valid non-negative number.";
        QTest::newRow("interest as text") << "Easy" << QVariant(0) << QVariant("abc") << Shares{100} << 1
                                          << "Interest % must be a valid non-negative number.";
        QTest::newRow("down 100") << "Easy" << QVariant(100) << QVariant(0) << Shares{100} << 1 << "";
        // A percentage outside its range is brought into it, as the store always has.
        QTest::newRow("down 100.01 is 100") << "Easy" << QVariant(100.01) << QVariant(0) << Shares{100} << 1 << "";
        // A negative percentage here is raised to 0 and stored, unlike a negative share, which is
        // refused.
        QTest::newRow("interest -1 is 0") << "Easy" << QVariant(0) << QVariant(-1) << Shares{100} << 1 << "";
        QTest::newRow("down NaN") << "Easy" << QVariant(kNaN) << QVariant(0) << Shares{100} << 1
                                  << "Down Payment % must be a valid non-negative number.";
        QTest::newRow("down as text") << "Easy" << QVariant("half") << QVariant(0) << Shares{100} << 1
                                      << "Down Payment % must be a valid non-negative number.";
        QTest::newRow("down -0") << "Easy" << QVariant(-0.0) << QVariant(0) << Shares{100} << 1 << "";
        QTest::newRow("down -5 is 0") << "Easy" << QVariant(-5) << QVariant(0) << Shares{100} << 1 << "";
    }
    void plans()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, down);
        QFETCH(QVariant, interest);
        QFETCH(Shares, shares);
        QFETCH(int, due);
        QFETCH(QString, error);
        LedgerFixture fx;
        InstallmentPlanForm form;
        form.name = name;
        form.downPaymentPercent = down;
        form.interestPercent = interest;
        // One payment is made per share, all with the same due value, so a bad due such as -3 sits
        // in the plan's only payment.
        for (const double share : shares)
            form.payments.append({{}, share, due, QStringLiteral("months")});
        qint64 id = 0;
        expectRefusal([&] { id = fx.session->store<InstallmentPlanStore>().createOrUpdate(form); }, error);
        // A failed check inside a helper returns only from the helper, so the test must stop
        // itself here. Going on would look up id 0 and dereference the result.
        if (QTest::currentTestFailed() || !error.isEmpty())
            return;
        const SqlRow row = *InstallmentPlanStore::findWithCounts(id);
        // Works out the clamped value: 100.01 gives 100 and -5 gives 0.
        QCOMPARE(row.toDouble("down_payment_percent"), std::clamp(down.toDouble(), 0.0, 100.0));
        // Interest has a floor but no cap at 100: -1 gives 0, while 1e9 stays as it is.
        QCOMPARE(row.toDouble("interest_percent"), std::max(0.0, interest.toDouble()));
        QCOMPARE(row.toInt("payments_count"), qint64(shares.size()));
    }

    void tables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("a name") << "T1" << "";
        QTest::newRow("another table's name") << "Terrace" << "Table Name must be unique.";
        QTest::newRow("no name") << "   " << "Table Name is required.";
        // The longest name accepted; it must come back whole from the read below.
        QTest::newRow("a name of 191") << QString(191, QLatin1Char('t')) << "";
        QTest::newRow("a name of 100,000") << QString(100000, QLatin1Char('t'))
                                           << "Table Name may not be longer than 191 characters.";
        // Appended as a QChar, the NUL stays in the string; a QString built from a plain char
        // pointer would end before it.
        QTest::newRow("a NUL in the name") << QStringLiteral("T") + QChar(u'\0')
                                           << "Table Name holds a character that cannot be stored.";
    }
    void tables()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        LedgerFixture fx;
        TableStore tables;
        // Stored first so that the row named "Terrace" has something to clash with.
        tables.createOrUpdate({{"name", "Terrace"}, {"is_active", 1}});
        qint64 id = 0;
        expectRefusal([&] { id = tables.createOrUpdate({{"name", name}, {"status", "odd"}, {"is_active", 1}}); }, error);
        if (QTest::currentTestFailed() || !error.isEmpty())
            return;
        const SqlRow row = QueryBuilder::table("tables").findById(id).first();
        QCOMPARE(row.text("name"), name);
        QCOMPARE(row.text("status"), QStringLiteral("free")); // an unknown status is free
        // Keeping its own name on an edit is no clash.
        QCOMPARE(RefusalText::of([&] { tables.createOrUpdate({{"name", name}, {"is_active", 0}}, QVariant(id)); }).en,
                 QString());
    }

    void shifts_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("error");
        QTest::newRow("open") << "2026-05-01 08:00:00" << "" << "";
        QTest::newRow("closed") << "2026-05-01 08:00:00" << "2026-05-01 16:00:00" << "";
        // Equal times are allowed; the next row is refused for a single second less.
        QTest::newRow("ends as it starts") << "2026-05-01 08:00:00" << "2026-05-01 08:00:00" << "";
        QTest::newRow("ends a second before it starts") << "2026-05-01 08:00:00" << "2026-05-01 07:59:59"
                                                        << "End time must be after start time";
        // The end has the later clock time, 16:00 against 08:00, so the dates must take part in
        // the comparison.
        QTest::newRow("ends a day before it starts") << "2026-05-02 08:00:00" << "2026-05-01 16:00:00"
                                                     << "End time must be after start time";
    }
    void shifts()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, error);
        LedgerFixture fx;
        ShiftForm form;
        form.startTime = start;
        form.endTime = end;
        // A valid balance, so that the times alone decide the outcome.
        form.openingBalance = 10;
        expectRefusal([&] { fx.session->store<ShiftStore>().createOrUpdate(form); }, error);
    }
};

// Runs the tests under QCoreApplication, without a GUI. The .moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOperationFigures)
#include "tst_OperationFigures.moc"
