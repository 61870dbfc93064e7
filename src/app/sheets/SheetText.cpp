/*
 * Turns sheet cells and typed words into forms that can be compared or calculated with. A cell
 * becomes text first; that text is then normalised for matching, tested as a yes/no word or read
 * as a number. Nothing here keeps state between calls.
 */
#include "app/sheets/SheetText.h"

#include "app/core/Numbers.h"

#include <QRegularExpression>
#include <QSet>

QString SheetText::normalise(const QString &text)
{
    return text.toLower().simplified();
}

QString SheetText::cellText(const QVariant &cell)
{
    if (cell.typeId() == QMetaType::Double)
        return num::shortest(cell.toDouble());
    return cell.toString();
}

bool SheetText::isTruthy(const QString &text)
{
    static const QSet<QString> words{QStringLiteral("1"),      QStringLiteral("true"), QStringLiteral("yes"),
                                     QStringLiteral("y"),      QStringLiteral("on"),   QStringLiteral("نعم"),
                                     QStringLiteral("صح"),     QStringLiteral("active"), QStringLiteral("مفعل"),
                                     QStringLiteral("مفعّل"), QStringLiteral("نشط")};
    return words.contains(normalise(text));
}

double SheetText::number(const QString &text, double fallback)
{
    QString plain;
    plain.reserve(text.size());
    // Digits are mapped before the grouping test because \d in that pattern matches ASCII digits
    // only.
    for (const QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            plain.append(QChar(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            plain.append(QChar(u'0' + (u - 0x06F0)));
        else if (u == 0x066B)
            plain.append(QLatin1Char('.'));
        else if (u == 0x066C)
            plain.append(QLatin1Char(','));
        else
            plain.append(c);
    }
    // Commas only as thousands groups: "1,5" stays no number rather than a guess.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    // "١٬٢٥٠٫٥" has become "1,250.5" here, matches and loses its comma, giving 1250.5. "12,34"
    // does not match, so it reaches fromText with the comma still in it.
    if (plain.contains(QLatin1Char(',')) && grouped.match(plain).hasMatch())
        plain.remove(QLatin1Char(','));
    return num::fromText(plain, fallback);
}
