#pragma once

#include <QString>

// An amount written out in words for a printed voucher: "Only one thousand two hundred and
// fifty SAR and 50/100", "فقط ألفان لا غير". `locale` "ar" gives Arabic, anything else
// English. The sign is dropped; the amount is rounded to `digits` first, so 1.999 reads as
// two. Whole parts of 10^12 and more have no scale words and are written in figures.
QString amountInWords(double value, const QString &currency = {}, int digits = 2,
                      const QString &locale = QStringLiteral("en"));
