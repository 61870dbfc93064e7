/*
 * Reads paper size and margin from a document's @page rule with regular expressions, not a CSS
 * parser. CssPageRule::of() cuts out the body of the first matching rule, tries a size in
 * millimetres, then a paper name looked up in namedPaper(), and last adds the margin. Without a
 * rule or a usable size there is no result.
 */
#include "host/print/engine/CssPageRule.h"

#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace {

// The papers a style sheet names, portrait, in millimetres.
std::optional<std::pair<double, double>> namedPaper(const QString &name)
{
    static const struct
    {
        const char *name;
        double widthMm;
        double heightMm;
    } papers[] = {{"a3", 297, 420}, {"a4", 210, 297}, {"a5", 148, 210}, {"a6", 105, 148},
                  {"letter", 215.9, 279.4}, {"legal", 215.9, 355.6}};
    for (const auto &paper : papers) {
        if (name.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0)
            return std::pair{paper.widthMm, paper.heightMm};
    }
    return std::nullopt;
}

} // namespace

std::optional<CssPageRule> CssPageRule::of(const QString &html)
{
    // The brace must follow @page directly, so a rule with a selector, such as @page :first, is
    // passed over.
    static const QRegularExpression pageRule(QStringLiteral("@page\\s*\\{([^}]*)\\}"), QRegularExpression::CaseInsensitiveOption);
    // Starting at the beginning or a semicolon keeps longer property names that end in "size" from
    // matching.
    static const QRegularExpression size(
        QStringLiteral("(?:^|;)\\s*size\\s*:\\s*([0-9]+(?:\\.[0-9]+)?)mm(?:\\s+(auto|[0-9]+(?:\\.[0-9]+)?mm))?\\s*(?:;|$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression named(QStringLiteral("(?:^|;)\\s*size\\s*:\\s*([a-z][a-z0-9]*)(?:\\s+(portrait|landscape))?\\s*(?:;|$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression margin(QStringLiteral("(?:^|;)\\s*margin\\s*:\\s*([0-9]+(?:\\.[0-9]+)?)mm\\s*(?:;|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch rule = pageRule.match(html);
    if (!rule.hasMatch())
        return std::nullopt;
    const QString body = rule.captured(1).trimmed();
    CssPageRule page;
    if (const QRegularExpressionMatch sized = size.match(body); sized.hasMatch()) {
        page.widthMm = sized.captured(1).toDouble();
        // A width alone counts as "auto" and leaves the height unset. Otherwise the unit is cut
        // off before conversion: "150mm" becomes 150.
        const QString height = sized.captured(2);
        if (!height.isEmpty() && height.compare(QLatin1String("auto"), Qt::CaseInsensitive) != 0)
            page.heightMm = height.chopped(2).toDouble();
    } else if (const QRegularExpressionMatch byName = named.match(body); byName.hasMatch()) {
        const std::optional<std::pair<double, double>> paper = namedPaper(byName.captured(1));
        // A name outside the table, "b5" or a bare "auto" for example, gives no page instead of a
        // guessed one.
        if (!paper)
            return std::nullopt;
        // The table is portrait, so landscape swaps the sides: A4 becomes 297 wide and 210 high.
        const bool landscape = byName.captured(2).compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
        page.widthMm = landscape ? paper->second : paper->first;
        page.heightMm = landscape ? paper->first : paper->second;
    } else {
        return std::nullopt;
    }
    // Only a single value in millimetres is read; another form leaves the margin at 0. It counts
    // on both sides in the check below: 58 mm with margins of 2 leaves 54, while margins of 29
    // leave nothing and are rejected.
    if (const QRegularExpressionMatch margined = margin.match(body); margined.hasMatch())
        page.marginMm = margined.captured(1).toDouble();
    // Margins that leave no paper to print on are not a page.
    if (!(page.widthMm > 2 * page.marginMm) || (page.heightMm && !(*page.heightMm > 2 * page.marginMm)))
        return std::nullopt;
    return page;
}
