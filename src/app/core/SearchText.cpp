/*
 * Enforces the same limits in two ways: clean() quietly mends the text, check() leaves it alone
 * and throws.
 */
#include "app/core/SearchText.h"

#include "app/core/AppError.h"

namespace {

bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

} // namespace

QString SearchText::clean(const QString &text)
{
    QString kept;
    kept.reserve(qMin<qsizetype>(text.size(), MaxLength));
    for (const QChar c : text) {
        // Counts characters kept, not read, so dropped control characters use up none of the
        // limit.
        if (kept.size() == MaxLength)
            break;
        if (!isControl(c))
            kept.append(c);
    }
    return kept;
}

void SearchText::check(const QString &text)
{
    // Length goes first: an overlong text holding control characters reports SEARCH_TOO_LONG.
    if (text.size() > MaxLength)
        throw AppError(QStringLiteral("The search text is too long (at most 200 characters)."),
                       QStringLiteral("SEARCH_TOO_LONG"));
    for (const QChar c : text)
        if (isControl(c))
            throw AppError(QStringLiteral("The search text holds characters that cannot be searched."),
                           QStringLiteral("SEARCH_CONTROL"));
}
