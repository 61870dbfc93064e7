/*
 * Writes a money amount as a sentence in English or Arabic. amountInWords() drops the sign,
 * rounds, and splits the value into a whole part and a fraction; the whole part is cut into groups
 * of three digits, and each group that is not zero is worded with its scale word, highest first.
 * The fraction stays in figures over its power of ten. The scale tables hold four entries, so the
 * caller must keep larger numbers away from the word functions.
 */
#include "app/vouchers/AmountInWords.h"

#include "app/core/Numbers.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace {

// Four groups of three digits end at 999,999,999,999. One more would need a fifth scale entry, and
// at() throws for an index past the table.
constexpr qint64 kFiguresFrom = 1000000000000LL; // 10^12: beyond the billions

// Indexed by the number itself; entry 0 is a filler that keeps the indexes aligned.
const std::array<const char *, 20> kEnglishOnes{"",        "one",     "two",       "three",    "four",
                                               "five",    "six",     "seven",     "eight",    "nine",
                                               "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                               "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const std::array<const char *, 10> kEnglishTens{"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty",
                                               "ninety"};
// Indexed by the group's position, units first. The leading space belongs to the entry, so the
// units group gets no trailing space.
const std::array<const char *, 4> kEnglishScales{"", " thousand", " million", " billion"};

// Expects 1 to 999. For 342 the parts are "three hundred" and "forty-two", joined as "three
// hundred and forty-two"; for 300 the single part needs no "and".
QString englishGroup(int group)
{
    QStringList parts;
    if (group >= 100)
        parts << QString::fromLatin1(kEnglishOnes.at(group / 100)) + QStringLiteral(" hundred");
    const int rest = group % 100;
    if (rest > 0 && rest < 20) {
        parts << QString::fromLatin1(kEnglishOnes.at(rest));
    } else if (rest >= 20) {
        QString tens = QString::fromLatin1(kEnglishTens.at(rest / 10));
        if (rest % 10 != 0)
            tens += QLatin1Char('-') + QString::fromLatin1(kEnglishOnes.at(rest % 10));
        parts << tens;
    }
    return parts.join(QStringLiteral(" and "));
}

QString arabic(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const std::array<const char *, 20> kArabicOnes{
    "",          "واحد",       "اثنان",       "ثلاثة",      "أربعة",      "خمسة",      "ستة",
    "سبعة",      "ثمانية",     "تسعة",        "عشرة",       "أحد عشر",    "اثنا عشر",   "ثلاثة عشر",
    "أربعة عشر", "خمسة عشر",   "ستة عشر",     "سبعة عشر",   "ثمانية عشر", "تسعة عشر"};
const std::array<const char *, 10> kArabicTens{"",       "",       "عشرون", "ثلاثون", "أربعون",
                                              "خمسون", "ستون",   "سبعون", "ثمانون", "تسعون"};
const std::array<const char *, 10> kArabicHundreds{"",         "مائة",    "مائتان",  "ثلاثمائة", "أربعمائة",
                                                  "خمسمائة", "ستمائة",  "سبعمائة", "ثمانمائة", "تسعمائة"};
// The three forms of a scale word, chosen in arabicWords() by the size of the group before it.
struct ArabicScale
{
    const char *singular;
    const char *dual;
    const char *plural;
};
const std::array<ArabicScale, 4> kArabicScales{{{"", "", ""},
                                                {"ألف", "ألفان", "آلاف"},
                                                {"مليون", "مليونان", "ملايين"},
                                                {"مليار", "ملياران", "مليارات"}}};

QString arabicGroup(int group)
{
    QStringList parts;
    if (group >= 100)
        parts << arabic(kArabicHundreds.at(group / 100));
    const int rest = group % 100;
    // Numbers below twenty have a word of their own. From 21 the unit goes before the ten, so 25
    // is built from entry 5 and then entry 2 of the tens.
    if (rest > 0 && rest < 20)
        parts << arabic(kArabicOnes.at(rest));
    else if (rest >= 20 && rest % 10 != 0)
        parts << arabic(kArabicOnes.at(rest % 10)) + QStringLiteral(" و") + arabic(kArabicTens.at(rest / 10));
    else if (rest >= 20)
        parts << arabic(kArabicTens.at(rest / 10));
    return parts.join(QStringLiteral(" و"));
}

// The groups of three digits, lowest first.
QList<int> groupsOf(qint64 whole)
{
    QList<int> groups;
    while (whole > 0) {
        groups << int(whole % 1000);
        whole /= 1000;
    }
    return groups;
}

QString englishWords(qint64 whole)
{
    // Zero yields no groups at all, so without this the text would be empty.
    if (whole == 0)
        return QStringLiteral("zero");
    const QList<int> groups = groupsOf(whole);
    QStringList parts;
    // Empty groups are skipped: 1,000,005 splits into 5, 0, 1 and reads "one million five".
    for (qsizetype i = groups.size() - 1; i >= 0; --i)
        if (groups.at(i) != 0)
            parts << englishGroup(groups.at(i)) + QString::fromLatin1(kEnglishScales.at(i));
    return parts.join(QLatin1Char(' '));
}

QString arabicWords(qint64 whole)
{
    if (whole == 0)
        return arabic("صفر");
    const QList<int> groups = groupsOf(whole);
    QStringList parts;
    for (qsizetype i = groups.size() - 1; i >= 0; --i) {
        const int group = groups.at(i);
        if (group == 0)
            continue;
        // The units group is worded without a scale. Sent through the cases below, a 1 or 2 here
        // would pick a blank scale entry and vanish from the text.
        if (i == 0) {
            parts << arabicGroup(group);
            continue;
        }
        const ArabicScale &scale = kArabicScales.at(i);
        // One and two are carried by the scale word itself, 3 to 10 take the plural, and larger
        // groups return to the singular: 2,000 uses the dual alone, 5,000 the plural, 15,000 the
        // singular.
        if (group == 1)
            parts << arabic(scale.singular);
        else if (group == 2)
            parts << arabic(scale.dual);
        else if (group <= 10)
            parts << arabicGroup(group) + QLatin1Char(' ') + arabic(scale.plural);
        else
            parts << arabicGroup(group) + QLatin1Char(' ') + arabic(scale.singular);
    }
    return parts.join(QStringLiteral(" و"));
}

} // namespace

QString amountInWords(double value, const QString &currency, int digits, const QString &locale)
{
    const bool ar = locale == QLatin1String("ar");
    // Limits the fraction to six places; two places give a scale of 100, none gives 1 and so no
    // fraction.
    const int places = qBound(0, digits, 6);
    const qint64 scale = qint64(std::llround(std::pow(10.0, places)));
    // NaN and infinity are written as zero.
    double n = std::isfinite(value) ? std::fabs(value) : 0.0;
    // Rounded to the digits shown before it is split, so 1.999 reads "two", never "one and 100/100".
    n = num::roundHalfUp(n, places);
    const double wholePart = std::floor(n);
    // Rounded, not cut off: 0.29 * 100 comes out just under 29 in binary and would otherwise read
    // 28.
    qint64 fraction = std::llround((n - wholePart) * double(scale));
    // Converting a double beyond the qint64 range is undefined. The substitute value is not
    // printed, since amounts that large take the figures branch below, which reads wholePart.
    qint64 whole = wholePart < 9.0e18 ? qint64(wholePart) : kFiguresFrom;
    // A fraction that rounds up to a full unit is carried into the whole part.
    if (fraction >= scale) {
        whole += 1;
        fraction -= scale;
    }
    QString text;
    if (wholePart >= double(kFiguresFrom))
        text = num::toFixed(wholePart, 0);
    else
        text = ar ? arabicWords(whole) : englishWords(whole);
    if (!currency.isEmpty())
        text += QLatin1Char(' ') + currency;
    if (fraction > 0) {
        const QString part = QStringLiteral("%1/%2").arg(fraction).arg(scale);
        text += ar ? QStringLiteral(" و") + part : QStringLiteral(" and ") + part;
    }
    return ar ? QStringLiteral("فقط ") + text + QStringLiteral(" لا غير") : QStringLiteral("Only ") + text;
}
