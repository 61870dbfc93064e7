/*
 * Replaces the placeholders of a text in one pass over the original, so braces inside an inserted
 * value are not filled again.
 */
#include "app/whatsapp/MessageTemplate.h"

#include <QRegularExpression>

QString MessageTemplate::fill(const QString &text, const QHash<QString, QVariant> &values)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QString filled;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The plain text since the previous match: "No {invoice}!" with invoice 12 is built from
        // "No ", "12" and "!".
        filled += text.mid(last, match.capturedStart() - last);
        const auto value = values.constFind(match.captured(1));
        filled += value == values.constEnd() ? match.captured(0) : (value->isNull() ? QString() : value->toString());
        last = match.capturedEnd();
    }
    return filled + text.mid(last);
}
