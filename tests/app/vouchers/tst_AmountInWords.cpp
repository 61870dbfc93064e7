#include "app/vouchers/AmountInWords.h"

#include <QtTest>

class TestAmountInWords : public QObject
{
    Q_OBJECT

private slots:
    void words_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");

        QTest::newRow("en 1250.5 SAR") << 1250.5 << "SAR" << 2 << "en" << "Only one thousand two hundred and fifty SAR and 50/100";
        QTest::newRow("en negative reads its absolute value")
            << -1250.5 << "SAR" << 2 << "en" << "Only one thousand two hundred and fifty SAR and 50/100";
        QTest::newRow("en zero") << 0.0 << "" << 2 << "en" << "Only zero";
        QTest::newRow("en teens and hyphen") << 2019021.0 << "" << 2 << "en" << "Only two million nineteen thousand twenty-one";
        QTest::newRow("en hundred and") << 115.0 << "" << 2 << "en" << "Only one hundred and fifteen";
        QTest::newRow("en billions") << 3000000001.0 << "" << 2 << "en" << "Only three billion one";
        QTest::newRow("en rounded first") << 1.999 << "SAR" << 2 << "en" << "Only two SAR";
        QTest::newRow("en zero digits round halves up") << 2.5 << "" << 0 << "en" << "Only three";
        QTest::newRow("en 10^12 in figures") << 1e12 << "SAR" << 2 << "en" << "Only 1000000000000 SAR";
        QTest::newRow("en figures keep the fraction") << 1234567890123.25 << "" << 2 << "en" << "Only 1234567890123 and 25/100";
        QTest::newRow("en not a number is zero") << std::nan("") << "" << 2 << "en" << "Only zero";

        QTest::newRow("ar 2000") << 2000.0 << "" << 2 << "ar" << "فقط ألفان لا غير";
        QTest::newRow("ar 5000") << 5000.0 << "" << 2 << "ar" << "فقط خمسة آلاف لا غير";
        QTest::newRow("ar 21") << 21.0 << "" << 2 << "ar" << "فقط واحد وعشرون لا غير";
        QTest::newRow("ar 0") << 0.0 << "" << 2 << "ar" << "فقط صفر لا غير";
        QTest::newRow("ar 1000") << 1000.0 << "" << 2 << "ar" << "فقط ألف لا غير";
        QTest::newRow("ar 11000 singular") << 11000.0 << "" << 2 << "ar" << "فقط أحد عشر ألف لا غير";
        QTest::newRow("ar 3 million plural") << 3000000.0 << "" << 2 << "ar" << "فقط ثلاثة ملايين لا غير";
        QTest::newRow("ar 125") << 125.0 << "" << 2 << "ar" << "فقط مائة وخمسة وعشرون لا غير";
        QTest::newRow("ar 1250.5 with currency")
            << 1250.5 << "ريال" << 2 << "ar" << "فقط ألف ومائتان وخمسون ريال و50/100 لا غير";
        QTest::newRow("ar 2000000000 dual") << 2000000000.0 << "" << 2 << "ar" << "فقط ملياران لا غير";
        QTest::newRow("ar rounded first") << 1.999 << "" << 2 << "ar" << "فقط اثنان لا غير";
        QTest::newRow("ar 10^12 in figures") << 1e12 << "" << 2 << "ar" << "فقط 1000000000000 لا غير";
        QTest::newRow("ar negative") << -21.0 << "" << 2 << "ar" << "فقط واحد وعشرون لا غير";
    }
    void words()
    {
        QFETCH(double, value);
        QFETCH(QString, currency);
        QFETCH(int, digits);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(amountInWords(value, currency, digits, locale), expected);
    }
};

QTEST_GUILESS_MAIN(TestAmountInWords)
#include "tst_AmountInWords.moc"
