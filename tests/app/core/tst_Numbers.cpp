/*
 * Pins down how text becomes a number, how numbers are rounded and written out, and how time
 * stamps are formatted. Most tests run over tables of input and expected output. The two rounding
 * functions follow different rules: roundHalfUp() scales the double and rounds, while toFixed()
 * goes by the exact binary value, and a long randomised test compares it with an independent
 * calculation. Time is read through a replaceable clock, so the stamps can be compared exactly.
 */
#include "app/core/Clock.h"
#include "app/core/Numbers.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <string>

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fallback");
        QTest::addColumn<double>("expected");
        // The fallback of 7 is not used here: blank text counts as a valid zero, and the fallback
        // is only for text that is not a number.
        QTest::newRow("blank is zero") << "" << 7.0 << 0.0;
        QTest::newRow("spaces are blank") << "   " << 7.0 << 0.0;
        QTest::newRow("plain") << "12.5" << 0.0 << 12.5;
        QTest::newRow("padded") << " 3 " << 0.0 << 3.0;
        QTest::newRow("negative") << "-0.25" << 0.0 << -0.25;
        QTest::newRow("exponent") << "1e3" << 0.0 << 1000.0;
        // The whole text must be a number. The leading 12 is not taken, so the fallback 7 comes
        // back.
        QTest::newRow("trailing letters") << "12abc" << 7.0 << 7.0;
        QTest::newRow("word") << "abc" << -1.0 << -1.0;
        QTest::newRow("comma is not a point") << "1,5" << 9.0 << 9.0;
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(double, fallback);
        QFETCH(double, expected);
        QCOMPARE(num::fromText(text, fallback), expected);
    }

    // A null value is 0, text is parsed with the same fallback rule as in fromText(), and true
    // counts as 1.
    void fromValue()
    {
        QCOMPARE(num::fromValue(QVariant()), 0.0);
        QCOMPARE(num::fromValue(QVariant(qint64(4))), 4.0);
        QCOMPARE(num::fromValue(QVariant(QStringLiteral("2.5"))), 2.5);
        QCOMPARE(num::fromValue(QVariant(QStringLiteral("x")), 3.0), 3.0);
        QCOMPARE(num::fromValue(QVariant(true)), 1.0);
    }

    void roundHalfUp_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("expected");
        // Rounding is done on the double itself, as Math.round(x * 100) / 100 does.
        QTest::newRow("2.675 up") << 2.675 << 2 << 2.68;
        // 1.005 * 100 gives 100.49999999999999 as a double, which rounds to 100 and so to 1.0,
        // whereas 2.675 * 100 gives exactly 267.5 and goes up.
        QTest::newRow("1.005 down") << 1.005 << 2 << 1.0;
        QTest::newRow("half up") << 0.5 << 0 << 1.0;
        QTest::newRow("negative half towards +inf") << -2.5 << 0 << -2.0;
        QTest::newRow("three digits") << 1.23456 << 3 << 1.235;
        QTest::newRow("zero digits") << 8.49 << 0 << 8.0;
        QTest::newRow("cents") << 10.125 << 2 << 10.13;
    }
    void roundHalfUp()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(double, expected);
        QCOMPARE(num::roundHalfUp(value, digits), expected);
    }

    void toFixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pads") << 1.5 << 2 << "1.50";
        QTest::newRow("no digits") << 2.5 << 0 << "3";           // ties go up, unlike printf
        QTest::newRow("exact tie") << 0.125 << 2 << "0.13";
        QTest::newRow("binary below tie") << 1.005 << 2 << "1.00"; // 1.00499999... in binary
        QTest::newRow("binary above tie") << 8.345 << 2 << "8.35"; // 8.3450000000000006...
        // Ties go away from zero here, as the magnitude is rounded and the sign added afterwards.
        // roundHalfUp() differs: it takes -2.5 to -2.
        QTest::newRow("negative") << -1.25 << 1 << "-1.3";
        QTest::newRow("carry") << 9.999 << 2 << "10.00";
        // Negative zero is not less than zero, so it loses its sign, but -0.001 keeps it even
        // though all its printed digits are zero.
        QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
        QTest::newRow("tiny negative keeps sign") << -0.001 << 2 << "-0.00";
        QTest::newRow("large") << 1234567.891 << 2 << "1234567.89";
    }
    void toFixed()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        QCOMPARE(num::toFixed(value, digits), expected);
    }

    // Against the exact decimal expansion rounded by hand, ties upwards.
    void toFixedMatchesTheExactExpansion()
    {
        // Works on decimal text, so no second floating-point rounding can creep in. A double has
        // at most 1074 decimals, so printing 1100 shows its exact value.
        const auto reference = [](double value, int digits) {
            std::string exact(1500, '\0');
            exact.resize(std::size_t(std::max(0, std::snprintf(exact.data(), exact.size(), "%.1100f", std::fabs(value)))));
            const std::size_t point = exact.find('.');
            // The digits are joined without the point so that a carry can run across it; the point
            // is put back at the end.
            std::string kept = exact.substr(0, point) + exact.substr(point + 1, std::size_t(digits));
            // The first dropped digit decides alone: 5 or more means at or above the tie. For
            // 9.999 with two digits, "999" is kept and a 9 follows, so the nines turn to zeros, a
            // 1 is put in front, and "1000" becomes "10.00".
            if (exact[point + 1 + std::size_t(digits)] >= '5') {
                int i = int(kept.size()) - 1;
                while (i >= 0 && kept[std::size_t(i)] == '9')
                    kept[std::size_t(i--)] = '0';
                if (i < 0)
                    kept.insert(kept.begin(), '1');
                else
                    ++kept[std::size_t(i)];
            }
            QString text = QString::fromStdString(kept);
            if (digits > 0)
                text.insert(text.size() - digits, QLatin1Char('.'));
            return value < 0 ? QLatin1Char('-') + text : text;
        };
        // The fixed seed produces the same values in every run, so a failure can be repeated.
        QRandomGenerator random(1234);
        QList<double> values{0.5, 1.5, 2.5, 0.005, 0.015, 1.045, 1e-30, 123456789.125, 9007199254740993.0, 1e21, 3e30, -7.5};
        for (int i = 0; i < 20000; ++i) {
            // The upper bound is exclusive, so the exponents run from -8 to 15. Subtracting 0.5
            // below gives values of both signs.
            const double magnitude = std::pow(10.0, random.bounded(-8, 16));
            values.append((random.generateDouble() - 0.5) * magnitude);
            values.append(std::round(random.generateDouble() * 1e6) / 8.0); // exact ties at 3 digits
        }
        for (const double value : std::as_const(values)) {
            for (const int digits : {0, 1, 2, 3, 4, 6, 20})
                QCOMPARE(num::toFixed(value, digits), reference(value, digits));
        }
    }

    // The text has only as many digits as are needed to tell the double from its neighbours: 0.1
    // stays short, while 0.1 + 0.2 needs 17 digits. The last rows fix where exponents begin:
    // 0.000001 is still written out, 1e-7 is not.
    void shortest_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << 1234567.0 << "1234567";
        QTest::newRow("no exponent for millions") << 1234567.5 << "1234567.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("sum") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("big uses exponent") << 1e21 << "1e+21";
        QTest::newRow("tiny uses exponent") << 1e-7 << "1e-7";
        QTest::newRow("small stays fixed") << 0.000001 << "0.000001";
    }
    void shortest()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(num::shortest(value), expected);
    }

    // The two differences, 0.004 and 0.006, lie on either side of half a cent.
    void pricesEqual()
    {
        QVERIFY(num::pricesEqual(10.0, 10.004));
        QVERIFY(!num::pricesEqual(10.0, 10.006));
    }

    void stampsUseTheInstalledClock()
    {
        FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        // Declared after the clock so that it is destroyed first and the installed clock never
        // outlives its object. Advancing the clock later still shows in the stamps.
        ScopedClock scope(clock);
        QCOMPARE(stamp::nowLocal(), QStringLiteral("2026-03-04 05:06:07"));
        QCOMPARE(stamp::todayLocal(), QStringLiteral("2026-03-04"));
        clock.advanceSecs(3600);
        QCOMPARE(stamp::nowLocal(), QStringLiteral("2026-03-04 06:06:07"));
    }
};

QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_Numbers.moc"
