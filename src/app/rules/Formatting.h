#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>

class SqlRow;

// Shared display helpers. Those that depend on the shop's settings or the language read
// the running session's money style (ShopMoney) and the current language; the overloads
// with explicit arguments are pure.

// The shop's rounding digits and currency, as the running session's settings hold them.
struct ShopMoney
{
    int digits = 2;
    QString currency;
};
// Reads the running session's money style; none between sessions. The shell installs it
// (PageSession); until then, and while it answers none, money takes 2 digits and the
// default currency.
using ShopMoneySource = std::optional<ShopMoney> (*)();
void setShopMoneySource(ShopMoneySource source);

// Quantities: at most 4 decimals, trailing zeros dropped ("2.5", "3", "1.2346").
QString formatQuantity(const QVariant &value);
// "tax_rate_id" -> "Tax Rate Id".
QString titleCase(const QString &name);

// Money with the shop's rounding digits and currency ("12.50 ج.م"); no thousands separator.
QString formatMoney(const QVariant &value);
QString formatMoney(const QVariant &value, int digits, const QString &currency);
// "- 3.00 ج.م", "+ 3.00 ج.م", or the plain money text for zero.
QString formatSignedMoney(const QVariant &value);
QString formatSignedMoney(const QVariant &value, int digits, const QString &currency);

// Accepts ISO 8601, "yyyy-MM-dd HH:mm:ss.z", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"
// and "yyyy-MM-dd" as local times; an invalid QDateTime when none fits.
QDateTime parseDateTime(const QString &text);
// "2026-12-15 07:30 PM" ("م"/"ص" in Arabic), Western digits; none for an empty value.
std::optional<QString> formatDateTime(const QVariant &value);
std::optional<QString> formatDateTime(const QVariant &value, const QString &locale);
// "2026-12-15"; none for an empty value.
std::optional<QString> formatDate(const QVariant &value);
// "3 hours ago" / "منذ ٣ ساعات": the time from now in words; none for an empty value.
std::optional<QString> formatRelativeTime(const QVariant &value);
std::optional<QString> formatRelativeTime(const QVariant &value, const QString &locale, const QDateTime &now);

// A list's date filter: from the first day at its start to the second (or the only) day at
// 23:59:59, inclusive.
struct DateRange
{
    QString from; // "yyyy-MM-dd"
    QString to;   // "yyyy-MM-dd 23:59:59"
};
std::optional<DateRange> dateRangeFilter(const QVariantList &range);

// The named periods of the reports and the account statement, in local time, weeks from
// Sunday: "today", "yesterday", "this_week", "last_week", "this_month", "last_month",
// "last_30", "this_year", "last_year", "all".
struct PeriodOption
{
    QString value;
    QString label; // translated
};
QList<PeriodOption> periodOptions();
// [start, end] of a named period as of the current clock; none for "all" and for a value
// outside the list. A period up to now ends now; a past one at 23:59:59.999 of its last day.
std::optional<std::pair<QDateTime, QDateTime>> periodRange(const QString &value);
std::optional<std::pair<QDateTime, QDateTime>> periodRange(const QString &value, const QDateTime &now);

// "0 B", "1.5 KB", "1.0 MB"; at most TB.
QString formatFileSize(const QVariant &bytes, int decimals = 1);

// The contact's mobile, else its phone, else none.
std::optional<QString> contactPhone(const SqlRow &contact);

// Platform tests. A viewport at most 768 px wide counts as a phone-sized screen; this
// build runs as its own desktop host, never on Android.
bool isMobileViewport(double viewportWidth);
bool isAndroid();
bool isNativeHost();

// Scales an image down to fit in maxSize x maxSize (never up) and returns it as a data URL
// of `mime` ("image/png", "image/jpeg", ...); `quality` (0..1) applies to lossy types.
// Throws AppError when the file cannot be read or decoded; none for an empty path.
std::optional<QString> downscaleImage(const QString &filePath, int maxSize = 512,
                                      const QString &mime = QStringLiteral("image/png"), double quality = 0.85);
QString downscaleImage(const QImage &image, int maxSize = 512, const QString &mime = QStringLiteral("image/png"),
                       double quality = 0.85);
