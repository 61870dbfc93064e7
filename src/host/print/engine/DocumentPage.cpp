/*
 * Turns a page size in millimetres into a Qt page layout. DocumentPage::of() takes the caller's
 * page when it is valid and otherwise asks ofDocument(), which reads the @page rule and measures
 * the content when the rule leaves the height open.
 */
#include "host/print/engine/DocumentPage.h"

#include "host/print/engine/CssPageRule.h"
#include "host/print/engine/DocumentRenderer.h"

#include <algorithm>
#include <cmath>

QPageSize DocumentPage::exactPaper(double widthMm, double heightMm)
{
    return QPageSize(QSizeF(std::min(widthMm, heightMm), std::max(widthMm, heightMm)), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

QPageLayout DocumentPage::layout(double widthMm, double heightMm, double marginMm)
{
    // The paper itself is stored upright and the orientation turns it: 297 x 210 becomes 210 x 297
    // paper in landscape.
    return QPageLayout(exactPaper(widthMm, heightMm), widthMm > heightMm ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);
}

std::optional<QPageLayout> DocumentPage::ofDocument(const QString &html)
{
    const std::optional<CssPageRule> rule = CssPageRule::of(html);
    if (!rule)
        return std::nullopt;
    const double margin = rule->marginMm;
    if (rule->heightMm)
        return layout(rule->widthMm, *rule->heightMm, margin);
    // Measured at the width between the margins, since line breaks decide the height. With 2 mm
    // margins, 400 px of content at 96 dpi is 105.8 mm, so the paper becomes 106 + 1 + 4 = 111 mm
    // long.
    const double contentPx = DocumentRenderer::documentHeight(html, DocumentRenderer::mmToCssPx(rule->widthMm - 2 * margin));
    // Rounded up to a whole millimetre, so the last line is never cut onto a second page.
    const double heightMm = std::ceil(contentPx * 25.4 / DocumentRenderer::CssDpi) + 1 + 2 * margin;
    // A roll is fed along its length: upright paper of its width, however short the content.
    const QPageSize paper(QSizeF(rule->widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(paper, QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
}

std::optional<QPageLayout> DocumentPage::of(const QString &html, const std::optional<PageSetup> &page, double marginMm)
{
    // An invalid page counts as absent, not as an error.
    if (page && page->isValid())
        return layout(*page, marginMm);
    return ofDocument(html);
}
