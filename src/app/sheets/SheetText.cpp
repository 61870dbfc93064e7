#include "app/sheets/SheetText.h"

#include "app/core/Numbers.h"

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
