/*
 * Runs DateRule over a table of typed texts and checks its calls against each other: problem()
 * returns the refusal text or an empty string, while requireDay() and requireDateTime() return the
 * text to store or throw AppError. dates_data() fills the rows and dates() runs once per row, with
 * an empty day column sending it to the refusal branch. Messages are compared in English, so the
 * shared Translator must be in that locale before a row runs.
 */
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/rules/DateRule.h"

#include <QtTest>

class TestDateRule : public QObject
{
    Q_OBJECT
private slots:
    void init() { Translator::instance().setLocale(QStringLiteral("en")); }
    void cleanupTestCase() { Translator::instance().setLocale(QStringLiteral("ar")); }
    void dates_data();
    void dates();
};

// Each case: the typed text, what a day field stores and what a date-time field stores
// (empty: refused with the range message).
void TestDateRule::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("dateTime");
    QTest::newRow("a day") << "2026-12-17" << "2026-12-17" << "2026-12-17 00:00:00";
    QTest::newRow("day and time") << "2026-12-17 09:30:15" << "2026-12-17" << "2026-12-17 09:30:15";
    // Outer blanks are dropped and missing seconds become 00, so " 2026-12-17 09:30 " is stored as
    // "2026-12-17 09:30:00".
    QTest::newRow("no seconds") << " 2026-12-17 09:30 " << "2026-12-17" << "2026-12-17 09:30:00";
    QTest::newRow("leap day") << "2028-02-29" << "2028-02-29" << "2028-02-29 00:00:00";
    QTest::newRow("first day") << "2000-01-01" << "2000-01-01" << "2000-01-01 00:00:00";
    QTest::newRow("last day") << "2099-12-31" << "2099-12-31" << "2099-12-31 00:00:00";
    QTest::newRow("day before the first") << "1999-12-31" << "" << "";
    QTest::newRow("day after the last") << "2100-01-01" << "" << "";
    QTest::newRow("month 13") << "2026-13-45" << "" << "";
    QTest::newRow("nines") << "9999-99-99" << "" << "";
    QTest::newRow("no leap day") << "2027-02-29" << "" << "";
    // A bad time refuses the whole text, for a day field too, although the day part alone would
    // pass.
    QTest::newRow("hour 25") << "2026-12-17 25:00:00" << "" << "";
    QTest::newRow("short form") << "2026-1-5" << "" << "";
    QTest::newRow("words") << "tomorrow" << "" << "";
}

void TestDateRule::dates()
{
    QFETCH(QString, text);
    QFETCH(QString, day);
    QFETCH(QString, dateTime);
    const QString field = QStringLiteral("Expense Date");
    if (day.isEmpty()) {
        const QString message = QStringLiteral("Expense Date must be a real date from 2000-01-01 to 2099-12-31.");
        QCOMPARE(DateRule::problem(field, text), message);
        try {
            // The non-blank default must not rescue a bad text: "today" stands in for a blank date
            // only.
            DateRule::requireDay(field, text, QStringLiteral("today"));
            QFAIL("the date was accepted");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(error.code(), QStringLiteral("INVALID_DATE"));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, DateRule::requireDateTime(field, text, QString()));
        return;
    }
    QCOMPARE(DateRule::problem(field, text), QString());
    // "today" and "now" match no expected value, so a wrong fall back to the default would show
    // here.
    QCOMPARE(DateRule::requireDay(field, text, QStringLiteral("today")), day);
    QCOMPARE(DateRule::requireDateTime(field, text, QStringLiteral("now")), dateTime);
    // A blank date is the document's own default, left to the caller.
    QCOMPARE(DateRule::requireDay(field, QStringLiteral(" "), QStringLiteral("today")), QStringLiteral("today"));
}

QTEST_GUILESS_MAIN(TestDateRule)
#include "tst_DateRule.moc"
