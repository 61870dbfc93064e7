#include "host/print/engine/CssPageRule.h"

#include <QRegularExpression>

#include <cmath>

std::optional<CssPageRule> CssPageRule::of(const QString &html)
{
    static const QRegularExpression pageRule(QStringLiteral("@page\\s*\\{([^}]*)\\}"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression size(
        QStringLiteral("(?:^|;)\\s*size\\s*:\\s*([0-9]+(?:\\.[0-9]+)?)mm(?:\\s+(auto|[0-9]+(?:\\.[0-9]+)?mm))?\\s*(?:;|$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression margin(QStringLiteral("(?:^|;)\\s*margin\\s*:\\s*([0-9]+(?:\\.[0-9]+)?)mm\\s*(?:;|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch rule = pageRule.match(html);
    if (!rule.hasMatch())
        return std::nullopt;
    const QString body = rule.captured(1).trimmed();
    const QRegularExpressionMatch sized = size.match(body);
    if (!sized.hasMatch())
        return std::nullopt;
    CssPageRule page;
    page.widthMm = sized.captured(1).toDouble();
    const QString height = sized.captured(2);
    if (!height.isEmpty() && height.compare(QLatin1String("auto"), Qt::CaseInsensitive) != 0)
        page.heightMm = height.chopped(2).toDouble();
    if (const QRegularExpressionMatch margined = margin.match(body); margined.hasMatch())
        page.marginMm = margined.captured(1).toDouble();
    // Margins that leave no paper to print on are not a page.
    if (!(page.widthMm > 2 * page.marginMm) || (page.heightMm && !(*page.heightMm > 2 * page.marginMm)))
        return std::nullopt;
    return page;
}
