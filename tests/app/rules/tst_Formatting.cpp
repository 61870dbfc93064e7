/*
 * Checks the display and parsing helpers of Formatting.h against fixed inputs and exact expected
 * texts: numbers, money, file sizes, dates, names, phones and scaled-down images. The table-driven
 * checks come in pairs, where a slot ending in _data fills the rows and its partner runs once for
 * each row. Several helpers return an optional, which the tests turn into "none" so that a missing
 * value shows up as a readable text difference. Relative times get their present moment as an
 * argument, so the results do not depend on the day of the run. The tests share no state and can
 * run in any order.
 */
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "host/sql/SqlRow.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

class TestFormatting : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name alone: renaming one without its _data partner leaves QFETCH
    // with no rows to read.
    void quantity_data();
    void quantity();
    void money_data();
    void money();
    void fileSize_data();
    void fileSize();
    void relativeTime_data();
    void relativeTime();
    void dateTime();
    void parseDateTime_data();
    void parseDateTime();
    void dateRange_data();
    void dateRange();
    void titleCaseWords_data();
    void titleCaseWords();
    void contactPhoneFallsBack();
    void downscale();
};

void TestFormatting::quantity_data()
{
    // The column is a QVariant because the helper takes database values as they come: a double, an
    // integer or text.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // Four decimals at most, rounded rather than cut: 1.23456 becomes 1.2346. Trailing zeros go,
    // and so does the point when nothing follows it.
    QTest::newRow("four decimals") << QVariant(1.23456) << "1.2346";
    QTest::newRow("trailing zeros") << QVariant(2.5) << "2.5";
    QTest::newRow("whole") << QVariant(3.0) << "3";
    QTest::newRow("zero") << QVariant(0) << "0";
    QTest::newRow("not a number") << QVariant("abc") << "0";
    QTest::newRow("text") << QVariant("0.125") << "0.125";
    // Rounding to four decimals leaves zero here, and the minus sign must go with the digits: "0",
    // not "-0".
    QTest::newRow("tiny negative") << QVariant(-0.00001) << "0";
}

void TestFormatting::quantity()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(formatQuantity(value), expected);
}

void TestFormatting::money_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("plain");
    // The underscore is there because signed is a C++ keyword.
    QTest::addColumn<QString>("signed_");
    // The plain form puts the minus right before the digits, while the signed form sets a space
    // after its sign. The currency follows after one space.
    QTest::newRow("negative") << -3.0 << "ج.م" << "-3.00 ج.م" << "- 3.00 ج.م";
    QTest::newRow("positive") << 12.5 << "ج.م" << "12.50 ج.م" << "+ 12.50 ج.م";
    // Zero takes no sign in the signed form, as it is neither a gain nor a loss.
    QTest::newRow("zero") << 0.0 << "ج.م" << "0.00 ج.م" << "0.00 ج.م";
    // With no currency the space before it is left out too, so the text ends at the last digit.
    QTest::newRow("no currency") << -3.0 << "" << "-3.00" << "- 3.00";
    QTest::newRow("no separators") << 1234567.891 << "" << "1234567.89" << "+ 1234567.89";
}

void TestFormatting::money()
{
    QFETCH(double, value);
    QFETCH(QString, currency);
    QFETCH(QString, plain);
    QFETCH(QString, signed_);
    QCOMPARE(formatMoney(value, 2, currency), plain);
    QCOMPARE(formatSignedMoney(value, 2, currency), signed_);
}

void TestFormatting::fileSize_data()
{
    QTest::addColumn<QVariant>("bytes");
    QTest::addColumn<QString>("expected");
    // Zero, negative and unreadable sizes give the same "0 B", so a bad value never reaches the
    // display as an error.
    QTest::newRow("zero") << QVariant(0) << "0 B";
    QTest::newRow("negative") << QVariant(-5) << "0 B";
    QTest::newRow("junk") << QVariant("big") << "0 B";
    QTest::newRow("bytes") << QVariant(500) << "500 B";
    // Units step by 1024 and carry one decimal from KB up: 1536 / 1024 = 1.5. Plain bytes have no
    // decimal.
    QTest::newRow("KB") << QVariant(1536) << "1.5 KB";
    QTest::newRow("MB") << QVariant(1048576) << "1.0 MB";
    // TB is the largest unit, so the number goes on growing past 1024 instead of moving to another
    // one. The leading 2048.0 makes the product a double; in int arithmetic it would overflow.
    QTest::newRow("beyond TB") << QVariant(2048.0 * 1024 * 1024 * 1024 * 1024) << "2048.0 TB";
}

void TestFormatting::fileSize()
{
    QFETCH(QVariant, bytes);
    QFETCH(QString, expected);
    QCOMPARE(formatFileSize(bytes), expected);
}

void TestFormatting::relativeTime_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("arabic");
    // A row's value must have the exact type of its column, hence the qint64 casts; a bare 10
    // would be an int and be rejected. The Arabic column covers the noun's number forms: one and
    // two have words of their own without a digit, 3 to 10 take the plural, and 11 upwards the
    // singular form again.
    QTest::newRow("seconds") << qint64(10) << "a few seconds ago" << "منذ لحظات";
    QTest::newRow("a minute") << qint64(60) << "a minute ago" << "منذ دقيقة";
    QTest::newRow("two minutes") << qint64(120) << "2 minutes ago" << "منذ دقيقتين";
    QTest::newRow("five minutes") << qint64(300) << "5 minutes ago" << "منذ 5 دقائق";
    QTest::newRow("three hours") << qint64(3 * 3600) << "3 hours ago" << "منذ 3 ساعات";
    // Units change before they are full: 50 minutes already reads as an hour, and 23 hours below
    // as a day.
    QTest::newRow("an hour") << qint64(50 * 60) << "an hour ago" << "منذ ساعة";
    QTest::newRow("eleven hours") << qint64(11 * 3600) << "11 hours ago" << "منذ 11 ساعة";
    QTest::newRow("a day") << qint64(23 * 3600) << "a day ago" << "منذ يوم";
    QTest::newRow("two days") << qint64(2 * 86400) << "2 days ago" << "منذ يومين";
    QTest::newRow("eleven days") << qint64(11 * 86400) << "11 days ago" << "منذ 11 يومًا";
    QTest::newRow("a month") << qint64(30 * 86400) << "a month ago" << "منذ شهر";
    QTest::newRow("four months") << qint64(120 * 86400) << "4 months ago" << "منذ 4 أشهر";
    QTest::newRow("a year") << qint64(400 * 86400) << "a year ago" << "منذ سنة";
    QTest::newRow("two years") << qint64(730 * 86400) << "2 years ago" << "منذ سنتين";
    // 100 years of 365.25 days. The cast stands on the first factor because the product,
    // 3,155,760,000, does not fit a 32-bit int.
    QTest::newRow("a century") << qint64(36525) * 86400 << "100 years ago" << "منذ 100 سنة";
    // A negative age lies in the future, which changes the wording from "ago" to "in".
    QTest::newRow("in three hours") << qint64(-3 * 3600) << "in 3 hours" << "بعد 3 ساعات";
}

void TestFormatting::relativeTime()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, english);
    QFETCH(QString, arabic);
    // A fixed present moment, handed to the helper, keeps the rows independent of the real clock.
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0, 0));
    // The stamp passes through text in the stored format, so the parsing is tested along with the
    // wording. Subtracting a negative age moves it past now.
    const QString stamp = now.addSecs(-secondsAgo).toString("yyyy-MM-dd HH:mm:ss");
    QCOMPARE(formatRelativeTime(stamp, "en", now).value_or("none"), english);
    QCOMPARE(formatRelativeTime(stamp, "ar", now).value_or("none"), arabic);
    // An empty stamp gives no value at all rather than an empty text.
    QVERIFY(!formatRelativeTime(QString(""), "en", now));
}

void TestFormatting::dateTime()
{
    QCOMPARE(formatDateTime("2026-12-15 19:05:09", "en").value_or("none"), QString("2026-12-15 07:05 PM"));
    // The two ends of the 12-hour clock: half past midnight is 12:30 in the morning, not 00:30,
    // and noon is 12:00 in the afternoon.
    QCOMPARE(formatDateTime("2026-12-15 00:30:00", "ar").value_or("none"), QString("2026-12-15 12:30 ص"));
    QCOMPARE(formatDateTime("2026-12-15 12:00:00", "ar").value_or("none"), QString("2026-12-15 12:00 م"));
    QVERIFY(!formatDateTime(QVariant(), "en"));
    QCOMPARE(formatDate("2026-12-15 19:05:09").value_or("none"), QString("2026-12-15"));
    QVERIFY(!formatDate(QString("")));
}

void TestFormatting::parseDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // local "yyyy-MM-dd HH:mm:ss", or "" for none
    QTest::newRow("stored") << "2026-12-15 19:05:09" << "2026-12-15 19:05:09";
    // The result is compared to the second, so this row shows that a fraction does not stop the
    // parse or round 9.5 up to 10.
    QTest::newRow("fraction") << "2026-12-15 19:05:09.5" << "2026-12-15 19:05:09";
    QTest::newRow("minutes") << "2026-12-15 19:05" << "2026-12-15 19:05:00";
    // A date without a time is read as the start of that day.
    QTest::newRow("date") << "2026-12-15" << "2026-12-15 00:00:00";
    QTest::newRow("iso local") << "2026-12-15T19:05:09" << "2026-12-15 19:05:09";
    QTest::newRow("junk") << "yesterday" << "";
}

void TestFormatting::parseDateTime()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The leading :: is needed: inside the class the plain name finds this slot, which hides the
    // free function.
    const QDateTime parsed = ::parseDateTime(text);
    // An invalid date becomes a null QString, which compares equal to the empty text in the "junk"
    // row.
    QCOMPARE(parsed.isValid() ? parsed.toString("yyyy-MM-dd HH:mm:ss") : QString(), expected);
}

void TestFormatting::dateRange_data()
{
    QTest::addColumn<QVariantList>("range");
    QTest::addColumn<QString>("from"); // empty: no filter
    QTest::addColumn<QString>("to");
    // The lower bound stays a bare date and the upper one gets the last second of its day.
    // Compared as text, "2026-12-01" sorts before every time of that day, so both ends are
    // included.
    QTest::newRow("one day covers the whole day") << QVariantList{QDate(2026, 12, 1)} << "2026-12-01" << "2026-12-01 23:59:59";
    QTest::newRow("two days") << QVariantList{QDate(2026, 12, 1), QDate(2026, 12, 9)} << "2026-12-01" << "2026-12-09 23:59:59";
    // A missing or empty second date closes the range on the first day; it does not leave it open.
    QTest::newRow("open end is the first day") << QVariantList{QDate(2026, 12, 1), QVariant()} << "2026-12-01"
                                               << "2026-12-01 23:59:59";
    QTest::newRow("empty end text") << QVariantList{QDate(2026, 12, 1), QString()} << "2026-12-01" << "2026-12-01 23:59:59";
    QTest::newRow("date texts") << QVariantList{QString("2026-02-03"), QString("2026-02-05")} << "2026-02-03"
                                << "2026-02-05 23:59:59";
    QTest::newRow("time of day dropped") << QVariantList{QDateTime(QDate(2026, 5, 6), QTime(14, 30))} << "2026-05-06"
                                         << "2026-05-06 23:59:59";
    QTest::newRow("empty range") << QVariantList{} << "" << "";
    // The first date decides: without a readable one there is no filter, even when the second is
    // given.
    QTest::newRow("no first date") << QVariantList{QVariant(), QDate(2026, 12, 9)} << "" << "";
    QTest::newRow("unreadable first date") << QVariantList{QString("soon")} << "" << "";
}

void TestFormatting::dateRange()
{
    QFETCH(QVariantList, range);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const std::optional<DateRange> filter = dateRangeFilter(range);
    // The presence of a filter is compared first; the fields are read only if there is one, since
    // reading through an empty optional is undefined.
    QCOMPARE(filter.has_value(), !from.isEmpty());
    if (filter) {
        QCOMPARE(filter->from, from);
        QCOMPARE(filter->to, to);
    }
}

void TestFormatting::titleCaseWords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("field") << "tax_rate_id" << "Tax Rate Id";
    // The rest of each word is lowered as well as the first letter raised, so keys in capitals
    // come out like field names.
    QTest::newRow("group key") << "DAILY_SALES_REPORT" << "Daily Sales Report";
    QTest::newRow("words") << "hello world" << "Hello World";
}

void TestFormatting::titleCaseWords()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(titleCase(name), expected);
}

void TestFormatting::contactPhoneFallsBack()
{
    auto row = [](const QVariant &mobile, const QVariant &phone) {
        // The shape holds the column names and the row its values, matched by position, so both
        // lists must keep the same order.
        auto shape = std::make_shared<SqlRowShape>(QStringList{"mobile", "phone"});
        return SqlRow(shape, {mobile, phone});
    };
    QCOMPARE(contactPhone(row("010", "02")).value_or("none"), QString("010"));
    QCOMPARE(contactPhone(row(QVariant(), "02")).value_or("none"), QString("02"));
    // Mobile wins over phone, and an empty text counts as missing just as null does, so two empty
    // ones give no number.
    QCOMPARE(contactPhone(row("", "")).value_or("none"), QString("none"));
}

void TestFormatting::downscale()
{
    QImage wide(1000, 500, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    const QString url = downscaleImage(wide, 512);
    QVERIFY(url.startsWith("data:image/png;base64,"));
    QImage back;
    // Everything after the first comma is the payload; base64 has no comma in its alphabet, so the
    // cut loses nothing. Decoding it again proves that the data is a real image.
    QVERIFY(back.loadFromData(QByteArray::fromBase64(url.section(',', 1).toLatin1())));
    // The limit applies to the longer side and the shape is kept: 1000 to 512 is a factor of
    // 0.512, and 500 * 0.512 = 256.
    QCOMPARE(back.size(), QSize(512, 256));

    QImage small(100, 80, QImage::Format_RGB32);
    small.fill(Qt::blue);
    const QString jpeg = downscaleImage(small, 400, "image/jpeg", 0.8);
    QVERIFY(jpeg.startsWith("data:image/jpeg;base64,"));
    QVERIFY(back.loadFromData(QByteArray::fromBase64(jpeg.section(',', 1).toLatin1())));
    // An image already within the limit keeps its size; 100 by 80 is not blown up to 400.
    QCOMPARE(back.size(), QSize(100, 80));

    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.png");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // Closing flushes the buffered text to disk before the helper opens the file by its path.
    file.close();
    // A file that exists but does not decode throws, while a null path below simply gives nothing.
    QVERIFY_THROWS_EXCEPTION(std::exception, downscaleImage(broken));
    QVERIFY(!downscaleImage(QString()));
}

QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_Formatting.moc"
