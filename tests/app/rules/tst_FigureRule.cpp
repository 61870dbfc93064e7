/*
 * Checks FigureRule, which judges a number by its kind (money or quantity, each with its own limit
 * and rounding unit) and by the sign it may have. figures() feeds plain doubles and typedValues()
 * feeds QVariants as they come from outside; both expect problem() and require() to agree, the
 * first by returning a text and the second by throwing. The last two slots cover the line prefix
 * and field detail of a refusal, and its translation. The Translator is shared, so init() puts it
 * back to English before each slot or row.
 */
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/rules/FigureRule.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Kind = FigureRule::Kind;
using Sign = FigureRule::Sign;

// QtTest keeps column values by metatype, so both enums must be declared before addColumn() and
// QFETCH can use them.
Q_DECLARE_METATYPE(FigureRule::Kind)
Q_DECLARE_METATYPE(FigureRule::Sign)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TestFigureRule : public QObject
{
    Q_OBJECT
private slots:
    void init() { Translator::instance().setLocale(QStringLiteral("en")); }
    void cleanupTestCase() { Translator::instance().setLocale(QStringLiteral("ar")); }
    void figures_data();
    void figures();
    void typedValues_data();
    void typedValues();
    void refusalCarriesTheLineAndField();
    void messagesAreTranslated();
};

// Each case: the rule, the figure, and the message it is refused with (empty: accepted as is).
void TestFigureRule::figures_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Sign>("sign");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("message");
    const QString maxMoney = QStringLiteral("The Amount field may not be greater than 1,000,000,000,000.");
    const QString maxQuantity = QStringLiteral("The Amount field may not be greater than 1,000,000,000.");
    const QString negative = QStringLiteral("Amount must be a valid non-negative number.");
    const QString positive = QStringLiteral("Amount must be a number greater than zero.");
    const QString nan = QStringLiteral("Amount must be a number.");

    // The limit itself is allowed: 1e12 passes and the next cent is refused.
    QTest::newRow("money at the limit") << Kind::Money << Sign::NonNegative << 1e12 << QString();
    // Near 1e12 neighbouring doubles lie about 0.0001 apart, so the added cent survives and the
    // value really is above the limit.
    QTest::newRow("money one past the limit") << Kind::Money << Sign::NonNegative << 1e12 + 0.01 << maxMoney;
    QTest::newRow("money 1e300") << Kind::Money << Sign::NonNegative << 1e300 << maxMoney;
    QTest::newRow("money infinity") << Kind::Money << Sign::NonNegative << kInf << maxMoney;
    // Minus infinity breaks both the sign rule and the range. Where a sign is required the sign
    // message wins; with Sign::Any it is reported against the lower limit instead.
    QTest::newRow("money minus infinity") << Kind::Money << Sign::NonNegative << -kInf << negative;
    QTest::newRow("money NaN") << Kind::Money << Sign::NonNegative << kNaN << nan;
    QTest::newRow("money zero") << Kind::Money << Sign::NonNegative << 0.0 << QString();
    QTest::newRow("money minus zero") << Kind::Money << Sign::NonNegative << -0.0 << QString();
    // Non-negative money may be smaller than a cent, and it comes back as given, not rounded.
    QTest::newRow("money below a cent") << Kind::Money << Sign::NonNegative << 0.001 << QString();
    QTest::newRow("money negative") << Kind::Money << Sign::NonNegative << -5.0 << negative;
    QTest::newRow("money a cent below zero") << Kind::Money << Sign::NonNegative << -0.01 << negative;
    QTest::newRow("positive money a cent") << Kind::Money << Sign::Positive << 0.01 << QString();
    // Positive money must still be above zero once rounded to cents: 0.005 counts as 0.01 and
    // passes, 0.004 counts as 0.00 and is refused. The rounding serves the check alone, as
    // require() returns 0.005 itself.
    QTest::newRow("positive money half a cent") << Kind::Money << Sign::Positive << 0.005 << QString();
    QTest::newRow("positive money below half a cent") << Kind::Money << Sign::Positive << 0.004 << positive;
    QTest::newRow("positive money zero") << Kind::Money << Sign::Positive << 0.0 << positive;
    QTest::newRow("positive money minus zero") << Kind::Money << Sign::Positive << -0.0 << positive;
    QTest::newRow("positive money past the limit") << Kind::Money << Sign::Positive << 2e12 << maxMoney;
    QTest::newRow("signed money negative") << Kind::Money << Sign::Any << -5.0 << QString();
    QTest::newRow("signed money at minus the limit") << Kind::Money << Sign::Any << -1e12 << QString();
    // With Sign::Any the limit is mirrored, so -1e12 passes and a cent below it is refused with
    // the "at least" message.
    QTest::newRow("signed money past minus the limit") << Kind::Money << Sign::Any << -1e12 - 0.01
                                                       << QStringLiteral("The Amount field must be at least -1,000,000,000,000.");
    QTest::newRow("signed money minus infinity") << Kind::Money << Sign::Any << -kInf
                                                 << QStringLiteral("The Amount field must be at least -1,000,000,000,000.");
    QTest::newRow("quantity at the limit") << Kind::Quantity << Sign::Positive << 1e9 << QString();
    // Doubles near 1e9 are about 0.0000001 apart, so adding one rounding unit of 0.0001 gives a
    // distinct value past the limit.
    QTest::newRow("quantity one past the limit") << Kind::Quantity << Sign::Positive << 1e9 + 0.0001 << maxQuantity;
    QTest::newRow("quantity the rounding unit") << Kind::Quantity << Sign::Positive << 0.0001 << QString();
    // Quantities round to four decimals: 0.0001 is the smallest step and passes, while 0.0000001
    // would round to zero and is refused as not positive.
    QTest::newRow("quantity below the rounding unit") << Kind::Quantity << Sign::Positive << 0.0000001 << positive;
    QTest::newRow("quantity zero") << Kind::Quantity << Sign::Positive << 0.0 << positive;
    QTest::newRow("quantity negative") << Kind::Quantity << Sign::Positive << -5.0 << positive;
    QTest::newRow("quantity NaN") << Kind::Quantity << Sign::Positive << kNaN << nan;
    QTest::newRow("quantity infinity") << Kind::Quantity << Sign::Positive << kInf << maxQuantity;
    QTest::newRow("quantity minus infinity") << Kind::Quantity << Sign::Positive << -kInf << positive;
}

void TestFigureRule::figures()
{
    QFETCH(Kind, kind);
    QFETCH(Sign, sign);
    QFETCH(double, value);
    QFETCH(QString, message);
    const FigureRule rule(kind, sign);
    const QString field = QStringLiteral("Amount");
    QCOMPARE(rule.problem(field, value), message);
    if (message.isEmpty()) {
        const double stored = rule.require(field, value);
        QCOMPARE(stored, value);
        // QCOMPARE takes -0.0 and 0.0 as equal, so the sign bit needs its own check. For the
        // "money minus zero" row value < 0 is false, and the stored zero must have a clear sign
        // bit.
        QVERIFY(!std::signbit(stored) || value < 0); // -0 is stored as 0
    } else {
        try {
            rule.require(field, value);
            // QFAIL ends the slot by returning, not by throwing an AppError, so the handler below
            // cannot swallow it.
            QFAIL("the figure was accepted");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(error.code(), QStringLiteral("INVALID_FIGURE"));
        }
    }
}

// Figures as screens, imports and stored rows hand them over.
void TestFigureRule::typedValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    // Read for accepted rows only; the 0.0 in a refused row is a filler.
    QTest::addColumn<double>("stored");
    QTest::newRow("text") << QVariant(QStringLiteral("12.5")) << QString() << 12.5;
    QTest::newRow("padded text") << QVariant(QStringLiteral(" 7 ")) << QString() << 7.0;
    QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << QString() << 1000.0;
    QTest::newRow("integer") << QVariant(qint64(42)) << QString() << 42.0;
    QTest::newRow("minus zero text") << QVariant(QStringLiteral("-0")) << QString() << 0.0;
    QTest::newRow("word") << QVariant(QStringLiteral("abc")) << QStringLiteral("Paid must be a number.") << 0.0;
    // The words for NaN and infinity are refused as text that is no number. An infinity that
    // arrives as a double, as in figures_data(), is refused by the limit instead.
    QTest::newRow("NaN text") << QVariant(QStringLiteral("NaN")) << QStringLiteral("Paid must be a number.") << 0.0;
    QTest::newRow("inf text") << QVariant(QStringLiteral("inf")) << QStringLiteral("Paid must be a number.") << 0.0;
    // A comma is neither a decimal point nor a digit separator here, so "1,5" becomes neither 1.5
    // nor 15.
    QTest::newRow("comma") << QVariant(QStringLiteral("1,5")) << QStringLiteral("Paid must be a number.") << 0.0;
    // 1e999 is too large for a double, whose largest value is about 1.8e308. It is still a
    // well-formed number, so the user is told of the limit and not that it isn't a number.
    QTest::newRow("past the double") << QVariant(QStringLiteral("1e999"))
                                     << QStringLiteral("The Paid field may not be greater than 1,000,000,000,000.") << 0.0;
    QTest::newRow("1e300 text") << QVariant(QStringLiteral("1e300"))
                                << QStringLiteral("The Paid field may not be greater than 1,000,000,000,000.") << 0.0;
    // Empty, blank and null values are reported as missing; none of them is read as zero.
    QTest::newRow("empty") << QVariant(QString()) << QStringLiteral("Paid is required.") << 0.0;
    QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << QStringLiteral("Paid is required.") << 0.0;
    QTest::newRow("null") << QVariant() << QStringLiteral("Paid is required.") << 0.0;
    QTest::newRow("negative text") << QVariant(QStringLiteral("-5"))
                                   << QStringLiteral("Paid must be a valid non-negative number.") << 0.0;
}

void TestFigureRule::typedValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QFETCH(double, stored);
    const FigureRule rule = FigureRule::money();
    QCOMPARE(rule.problem(QStringLiteral("Paid"), value), message);
    if (message.isEmpty())
        QCOMPARE(rule.require(QStringLiteral("Paid"), value), stored);
    else
        QVERIFY_THROWS_EXCEPTION(AppError, rule.require(QStringLiteral("Paid"), value));
}

void TestFigureRule::refusalCarriesTheLineAndField()
{
    try {
        // quantity() demands a figure above zero, so -5 is refused. The thrown message has the
        // line number in front, while the "field" detail holds the bare name for a caller to find
        // the field by.
        FigureRule::quantity().requireOnLine(2, QStringLiteral("Quantity"), -5);
        QFAIL("the figure was accepted");
    } catch (const AppError &error) {
        QCOMPARE(error.message(), QStringLiteral("Line 2: Quantity must be a number greater than zero."));
        QCOMPARE(error.details().toObject().value(QStringLiteral("field")).toString(), QStringLiteral("Quantity"));
    }
}

void TestFigureRule::messagesAreTranslated()
{
    // Overrides the English set by init() for this slot; the next init() or cleanupTestCase() sets
    // the locale again.
    Translator::instance().setLocale(QStringLiteral("ar"));
    // The field name is put into the message as given, so the caller passes it already translated.
    // std::nan("") is a double and takes the plain number check.
    const QString message = FigureRule::money().problem(QStringLiteral("المبلغ"), std::nan(""));
    QCOMPARE(message, QStringLiteral("المبلغ يجب أن يكون رقمًا."));
    QVERIFY(FigureRule::onLine(1, message).startsWith(QStringLiteral("السطر 1: ")));
}

QTEST_GUILESS_MAIN(TestFigureRule)
#include "tst_FigureRule.moc"
