/*
 * Turns stored values into the text the screens show, and turns date choices into ranges to filter
 * by. Numbers and money are read through num::fromValue, with anything not finite shown as zero.
 * Dates pass isEmptyValue and toDateTime first, so an empty or unreadable one gives none instead
 * of a text. The short overloads fetch the session's money style, the current language or the
 * clock and hand over to the overloads with explicit arguments, which do the work. The one piece
 * of shared state is the atomic pointer to the money source, which may still be null when money is
 * formatted. Images are scaled and encoded into data URLs, and failures there are thrown as
 * AppError.
 */
#include "app/rules/Formatting.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/rules/SettingKeys.h"
#include "host/HostBridge.h"
#include "host/sql/SqlRow.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>
#include <cmath>
#include <limits>

namespace {

// Handed to num::fromValue as the fallback, so that one std::isfinite test catches unreadable
// values together with infinities.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A plain function pointer, so that a page load installing it races no formatting thread.
std::atomic<ShopMoneySource> shopMoneySource{nullptr};

std::optional<ShopMoney> shopMoney()
{
    // Loaded once into a local, so the null test and the call see the same pointer even if another
    // thread stores a new one in between.
    const ShopMoneySource source = shopMoneySource.load();
    return source ? source() : std::nullopt;
}

int sessionDigits()
{
    const std::optional<ShopMoney> money = shopMoney();
    return money ? money->digits : 2;
}

QString sessionCurrency()
{
    const std::optional<ShopMoney> money = shopMoney();
    // The default applies only when there is no session money at all. An empty currency held by
    // the session is returned as it is, and formatMoney then shows the bare amount.
    return money ? money->currency : SettingKeys::defaultValue(QStringLiteral("currency")).toString();
}

bool isEmptyValue(const QVariant &value)
{
    // Zero is a value here, not empty. A text of blanks also passes, but parseDateTime trims it
    // and finds no date, so the date functions still answer none.
    return !value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

QDateTime toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        // startOfDay gives the first moment that exists on that day, which matters in time zones
        // where a clock change skips midnight.
        return value.toDate().startOfDay();
    default:
        // Any other type is read through its text form; what parseDateTime cannot read comes back
        // as an invalid QDateTime, which the callers test for.
        return parseDateTime(value.toString());
    }
}

// The word forms of one unit in Arabic: singular, dual, plural (3-10), accusative singular
// (11-99) and genitive singular (100 and beyond).
struct ArabicUnit
{
    const char *one;
    const char *two;
    const char *few;
    const char *many;
    const char *other;
};

QString arabicAmount(const ArabicUnit &unit, qint64 count)
{
    // One and two are said by the word form alone, without a figure.
    if (count == 1)
        return QString::fromUtf8(unit.one);
    if (count == 2)
        return QString::fromUtf8(unit.two);
    // The last two digits choose the word: 103 leaves 3 and takes `few`, 111 leaves 11 and takes
    // `many`, while 100, 101 and 102 leave 0 to 2 and take `other`.
    const qint64 rest = count % 100;
    const char *word = rest >= 3 && rest <= 10 ? unit.few : rest >= 11 ? unit.many : unit.other;
    // Western digits, as every other number of the page.
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(word);
}

// The order is fixed: formatRelativeTime uses the enumerator's number as the index into its
// Arabic, singular and plural tables, so a change here must be made in all three.
enum class Unit { Seconds, Minute, Hour, Day, Month, Year };

} // namespace

QString formatQuantity(const QVariant &value)
{
    double number = num::fromValue(value, NaN);
    if (!std::isfinite(number))
        number = 0;
    QString text = num::toFixed(number, 4);
    // Zeros may go only behind a decimal point: "2.5000" becomes "2.5" and "3.0000" becomes "3."
    // and then "3", but a bare "100" would shrink to "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -0.00001 can round to "-0.0000", which the stripping above leaves as
    // "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString titleCase(const QString &name)
{
    QString text = name;
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Lowering everything first means that only the first letter of a word ends up as a capital:
    // "TAX_rate" gives "Tax Rate".
    text = text.toLower();
    bool wordStart = true;
    for (QChar &c : text) {
        const bool wordChar = c.isLetterOrNumber();
        if (wordChar && wordStart)
            c = c.toUpper();
        // Any character that is neither letter nor digit opens a new word, so "a-b" gives "A-B". A
        // digit counts as the start of its word, so "3d" keeps its small d.
        wordStart = !wordChar;
    }
    return text;
}

QString formatMoney(const QVariant &value, int digits, const QString &currency)
{
    double number = num::fromValue(value, NaN);
    if (!std::isfinite(number))
        number = 0;
    const QString amount = num::toFixed(number, digits);
    return currency.isEmpty() ? amount : amount + QLatin1Char(' ') + currency;
}

void setShopMoneySource(ShopMoneySource source)
{
    // Takes effect with the next amount formatted, since shopMoney() loads the pointer on each
    // call. Storing nullptr brings back the 2 digits and the default currency.
    shopMoneySource.store(source);
}

QString formatMoney(const QVariant &value)
{
    return formatMoney(value, sessionDigits(), sessionCurrency());
}

QString formatSignedMoney(const QVariant &value, int digits, const QString &currency)
{
    double number = num::fromValue(value, NaN);
    if (!std::isfinite(number))
        number = 0;
    // The sign is written here with its space, so formatMoney gets the magnitude; passing -3 on
    // would put a second minus into "- 3.00".
    if (number < 0)
        return QStringLiteral("- ") + formatMoney(-number, digits, currency);
    if (number > 0)
        return QStringLiteral("+ ") + formatMoney(number, digits, currency);
    return formatMoney(number, digits, currency);
}

QString formatSignedMoney(const QVariant &value)
{
    return formatSignedMoney(value, sessionDigits(), sessionCurrency());
}

QDateTime parseDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // ISO 8601 first (with "T", an offset or a fraction), then the stored local forms.
    if (trimmed.contains(QLatin1Char('T'))) {
        // A text with a "T" that is not valid ISO is not refused yet; it falls through to the
        // formats below.
        QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        // A text without an offset is already local. One with "Z" or an offset is converted, so
        // its day and hour may differ from those written.
        if (iso.isValid())
            return iso.timeSpec() == Qt::LocalTime ? iso : iso.toLocalTime();
    }
    // Each format has to match the whole text, so "2026-12-15 07:30" fails the first two and fits
    // the third.
    static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss.z", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"};
    for (const char *format : formats) {
        const QDateTime parsed = QDateTime::fromString(trimmed, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
    }
    // A bare date becomes the start of its day. formatDate writes with the same format, so its
    // results can be read back here.
    const QDate date = QDate::fromString(trimmed, QLatin1String(stamp::kDateFormat));
    return date.isValid() ? date.startOfDay() : QDateTime();
}

std::optional<QString> formatDateTime(const QVariant &value, const QString &locale)
{
    if (isEmptyValue(value))
        return std::nullopt;
    const QDateTime when = toDateTime(value);
    if (!when.isValid())
        return std::nullopt;
    const bool pm = when.time().hour() >= 12;
    QString marker;
    if (locale == QLatin1String("ar"))
        marker = pm ? QStringLiteral("م") : QStringLiteral("ص");
    else
        marker = pm ? QStringLiteral("PM") : QStringLiteral("AM");
    // On the 12-hour clock both 0 and 12 are shown as 12: 00:05 is "12:05 AM", 12:05 is "12:05 PM"
    // and 19:30 is "07:30 PM".
    int hour = when.time().hour() % 12;
    if (hour == 0)
        hour = 12;
    // The hour is put in by hand because a Qt pattern without an AM/PM field would print it from 0
    // to 23, and the marker has to follow `locale`.
    return when.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'))
           + when.toString(QStringLiteral(":mm ")) + marker;
}

std::optional<QString> formatDateTime(const QVariant &value)
{
    return formatDateTime(value, Translator::instance().locale());
}

std::optional<QString> formatDate(const QVariant &value)
{
    if (isEmptyValue(value))
        return std::nullopt;
    const QDateTime when = toDateTime(value);
    if (!when.isValid())
        return std::nullopt;
    return when.toString(QLatin1String(stamp::kDateFormat));
}

std::optional<QString> formatRelativeTime(const QVariant &value, const QString &locale, const QDateTime &now)
{
    if (isEmptyValue(value))
        return std::nullopt;
    const QDateTime when = toDateTime(value);
    if (!when.isValid())
        return std::nullopt;

    // The thresholds of the usual "humanize" rules: under 45 s "a few seconds", under 45
    // min minutes, under 22 h hours, under 26 days days, under 11 months months, else years.
    const double ms = double(now.msecsTo(when));
    // A difference of exactly zero counts as past and reads "a few seconds ago".
    const bool future = ms > 0;
    const double secondsExact = std::fabs(ms) / 1000.0;
    // Every unit is rounded from the exact seconds, not from the next smaller rounded unit. 5399 s
    // are 1.4997 hours and read "an hour"; going through the rounded 90 minutes would give 1.5 and
    // so "2 hours".
    const qint64 seconds = qint64(std::round(secondsExact));
    const qint64 minutes = qint64(std::round(secondsExact / 60));
    const qint64 hours = qint64(std::round(secondsExact / 3600));
    const double daysExact = secondsExact / 86400;
    const qint64 days = qint64(std::round(daysExact));
    // 400 Gregorian years have 146097 days and 4800 months, so a month is about 30.44 days here
    // and 30 days come to 0.99 months.
    const double monthsExact = daysExact * 4800 / 146097;
    const qint64 months = qint64(std::round(monthsExact));
    const qint64 years = qint64(std::round(monthsExact / 12));

    Unit unit;
    // Stays 1 for the branches that set only the unit, which selects the wording without a figure
    // further down.
    qint64 count = 1;
    // The tests must run from the smallest unit up, as each relies on the earlier ones having
    // failed. 100 s round to 2 minutes; 45 minutes are past the minute branches and round to 1
    // hour, "an hour"; 22 hours round to 1 day, "a day".
    if (seconds < 45)
        unit = Unit::Seconds;
    else if (minutes <= 1)
        unit = Unit::Minute;
    else if (minutes < 45)
        unit = Unit::Minute, count = minutes;
    else if (hours <= 1)
        unit = Unit::Hour;
    else if (hours < 22)
        unit = Unit::Hour, count = hours;
    else if (days <= 1)
        unit = Unit::Day;
    else if (days < 26)
        unit = Unit::Day, count = days;
    else if (months <= 1)
        unit = Unit::Month;
    else if (months < 11)
        unit = Unit::Month, count = months;
    else if (years <= 1)
        unit = Unit::Year;
    else
        unit = Unit::Year, count = years;

    // Only the exact locale "ar" gets Arabic; every other one gets the English words below.
    if (locale == QLatin1String("ar")) {
        static const ArabicUnit units[] = {
            {"ثانية", "ثانيتين", "ثوانٍ", "ثانية", "ثانية"},
            {"دقيقة", "دقيقتين", "دقائق", "دقيقة", "دقيقة"},
            {"ساعة", "ساعتين", "ساعات", "ساعة", "ساعة"},
            {"يوم", "يومين", "أيام", "يومًا", "يوم"},
            {"شهر", "شهرين", "أشهر", "شهرًا", "شهر"},
            {"سنة", "سنتين", "سنوات", "سنة", "سنة"},
        };
        // Seconds are answered before the table is used: their count is 1, for which arabicAmount
        // would say a single second.
        const QString amount = unit == Unit::Seconds ? QStringLiteral("لحظات") : arabicAmount(units[int(unit)], count);
        return (future ? QStringLiteral("بعد ") : QStringLiteral("منذ ")) + amount;
    }

    static const char *const singular[] = {"a few seconds", "a minute", "an hour", "a day", "a month", "a year"};
    static const char *const plural[] = {"seconds", "minutes", "hours", "days", "months", "years"};
    const QString amount = count == 1 ? QLatin1String(singular[int(unit)])
                                      : QString::number(count) + QLatin1Char(' ') + QLatin1String(plural[int(unit)]);
    return future ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
}

std::optional<QString> formatRelativeTime(const QVariant &value)
{
    return formatRelativeTime(value, Translator::instance().locale(), Clock::current().now());
}

std::optional<DateRange> dateRangeFilter(const QVariantList &range)
{
    if (range.isEmpty() || isEmptyValue(range.first()))
        return std::nullopt;
    const std::optional<QString> from = formatDate(range.first());
    if (!from)
        return std::nullopt;
    // A missing or empty second entry makes a one-day range: "2026-12-15" alone runs to
    // "2026-12-15 23:59:59". Entries after the second are ignored.
    const QVariant last = range.size() > 1 && !isEmptyValue(range.at(1)) ? range.at(1) : range.first();
    const std::optional<QString> to = formatDate(last);
    // A second day that cannot be read does not drop the filter; the range then ends on the first
    // day.
    return DateRange{*from, to.value_or(*from) + QStringLiteral(" 23:59:59")};
}

QList<PeriodOption> periodOptions()
{
    // The first text of a pair is the value periodRange compares with, the second the key given to
    // t(). A new period needs a pair here and a branch there, or it will filter nothing, as "all"
    // does.
    static const char *const values[][2] = {
        {"today", "Today"},         {"yesterday", "Yesterday"},   {"this_week", "This Week"},
        {"last_week", "Last Week"}, {"this_month", "This Month"}, {"last_month", "Last Month"},
        {"last_30", "Last 30 Days"}, {"this_year", "This Year"},  {"last_year", "Last Year"},
        {"all", "All"},
    };
    QList<PeriodOption> options;
    for (const auto &entry : values)
        options.append({QString::fromLatin1(entry[0]), t(QString::fromLatin1(entry[1]))});
    return options;
}

std::optional<std::pair<QDateTime, QDateTime>> periodRange(const QString &value)
{
    return periodRange(value, Clock::current().now());
}

std::optional<std::pair<QDateTime, QDateTime>> periodRange(const QString &value, const QDateTime &now)
{
    // All bounds derive from the one `now`, so a range cannot straddle midnight between two clock
    // readings.
    const QDate today = now.date();
    const auto start = [](const QDate &day) { return QDateTime(day, QTime(0, 0)); };
    const auto end = [](const QDate &day) { return QDateTime(day, QTime(23, 59, 59, 999)); };
    // Qt numbers Monday 1 .. Sunday 7; the shop's weeks begin on Sunday.
    const QDate weekStart = today.addDays(-(today.dayOfWeek() % 7));
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate yearStart(today.year(), 1, 1);
    if (value == QLatin1String("today"))
        return std::pair{start(today), now};
    if (value == QLatin1String("yesterday"))
        return std::pair{start(today.addDays(-1)), end(today.addDays(-1))};
    // weekStart is today on a Sunday (7 % 7 = 0) and three days back on a Wednesday.
    if (value == QLatin1String("this_week"))
        return std::pair{start(weekStart), now};
    if (value == QLatin1String("last_week"))
        return std::pair{start(weekStart.addDays(-7)), end(weekStart.addDays(-1))};
    if (value == QLatin1String("this_month"))
        return std::pair{start(monthStart), now};
    // Ending on the day before monthStart takes care of month lengths and leap years: any day in
    // March 2026 gives February 1 to 28.
    if (value == QLatin1String("last_month"))
        return std::pair{start(monthStart.addMonths(-1)), end(monthStart.addDays(-1))};
    // A rolling window that keeps the time of day, while the other periods start at midnight.
    if (value == QLatin1String("last_30"))
        return std::pair{now.addDays(-30), now};
    if (value == QLatin1String("this_year"))
        return std::pair{start(yearStart), now};
    if (value == QLatin1String("last_year"))
        return std::pair{start(yearStart.addYears(-1)), end(yearStart.addDays(-1))};
    return std::nullopt;
}

QString formatFileSize(const QVariant &bytes, int decimals)
{
    const double size = num::fromValue(bytes, NaN);
    // Must come before the logarithm, which has no finite value for zero or below to turn into an
    // index.
    if (!std::isfinite(size) || size <= 0)
        return QStringLiteral("0 B");
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    // The power of 1024 picks the unit: 1536 gives 1 and is shown as "1.5 KB". The clamp keeps
    // fractions of a byte in B and sizes beyond the table in TB.
    const int index = std::clamp(int(std::floor(std::log(size) / std::log(1024.0))), 0, 4);
    const double scaled = size / std::pow(1024.0, index);
    const QString amount = index == 0 ? num::shortest(scaled) : num::toFixed(scaled, decimals);
    return amount + QLatin1Char(' ') + QLatin1String(units[index]);
}

std::optional<QString> contactPhone(const SqlRow &contact)
{
    const QString mobile = contact.text(QStringLiteral("mobile"));
    if (!mobile.isEmpty())
        return mobile;
    const QString phone = contact.text(QStringLiteral("phone"));
    if (!phone.isEmpty())
        return phone;
    return std::nullopt;
}

QString downscaleImage(const QImage &image, int maxSize, const QString &mime, double quality)
{
    QImage scaled = image;
    if (image.width() > maxSize || image.height() > maxSize) {
        // The smaller ratio makes both sides fit: 2000 x 1000 into 512 gives 0.256 and so 512 x
        // 256. Both sides already share it, hence IgnoreAspectRatio below.
        const double ratio = std::min(double(maxSize) / image.width(), double(maxSize) / image.height());
        scaled = image.scaled(int(std::lround(image.width() * ratio)), int(std::lround(image.height() * ratio)),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The part after the slash serves as Qt's format name, "image/png" as "PNG". JPEG is brought
    // to the single name the tests below compare with.
    QString format = mime.section(QLatin1Char('/'), 1).toUpper();
    if (format == QLatin1String("JPEG"))
        format = QStringLiteral("JPG");
    const bool lossy = format == QLatin1String("JPG") || format == QLatin1String("WEBP");
    // JPEG stores no transparency, so the alpha channel is dropped before encoding.
    if (format == QLatin1String("JPG") && scaled.hasAlphaChannel())
        scaled = scaled.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A `quality` of 0.85 becomes 85 on Qt's scale; -1 leaves the other formats at their default.
    // Saving also fails for a type Qt has no writer for.
    if (!scaled.save(&buffer, format.toLatin1().constData(), lossy ? int(std::lround(quality * 100)) : -1))
        throw AppError(QStringLiteral("The image could not be converted"), QStringLiteral("IMAGE_ENCODE_FAILED"));
    return QStringLiteral("data:%1;base64,").arg(mime) + QString::fromLatin1(bytes.toBase64());
}

std::optional<QString> downscaleImage(const QString &filePath, int maxSize, const QString &mime, double quality)
{
    if (filePath.isEmpty())
        return std::nullopt;
    QImageReader reader(filePath);
    // Has to be set before read(). The orientation kept in the file is then applied, and the size
    // limit works on the upright picture.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw AppError(QStringLiteral("The image could not be read"), QStringLiteral("IMAGE_READ_FAILED"));
    return downscaleImage(image, maxSize, mime, quality);
}

bool isMobileViewport(double viewportWidth)
{
    return viewportWidth <= 768;
}

bool isAndroid()
{
#ifdef Q_OS_ANDROID
    return true;
#else
    return false;
#endif
}

bool isNativeHost()
{
    return HostBridge::isNativeHost(); // the host knows whether its bridge is up
}
