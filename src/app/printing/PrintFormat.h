#pragma once

#include <QJsonArray>
#include <QString>
#include <QVariant>

// Small text helpers shared by every printed document.
namespace printfmt {

// "&", "<", ">", the double and the single quote as entities; null gives "".
QString escapeHtml(const QVariant &value);
// The number with exactly `digits` decimals, rounded as a JavaScript number would be
// (0.125 -> "0.13", 2.5 at 0 digits -> "3"), then a blank and the currency when one is
// given; a non-number counts as 0.
QString formatAmount(const QVariant &value, const QString &currency, int digits);
// At most four decimals, trailing zeros dropped.
QString formatQuantity(const QVariant &value);
// "YYYY-MM-DD", or "" for an empty or unreadable value.
QString formatPrintDate(const QVariant &value);
// "hh:mm" on a 12-hour clock, a blank and the AM/PM marker of `locale` ("ar": ص/م), or "".
QString formatPrintTime(const QVariant &value, const QString &locale);
// A JSON text or an array of {id, name, price} as an array; anything invalid gives [].
QJsonArray parseModifiers(const QVariant &value);
// The modifier names joined by " + ".
QString modifierNames(const QJsonArray &modifiers);
// A logo is printed only from an image data URL (png, jpeg, gif or webp, base64).
bool isPrintableLogo(const QString &logo);
// The embedded Tajawal faces as @font-face rules (data URLs), for documents opened by a
// browser; "" when the faces cannot be read.
const QString &printFontCss();

} // namespace printfmt
