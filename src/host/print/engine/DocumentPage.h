#pragma once

#include "host/dispatch/PageSetup.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <optional>

// The paper a document prints on, the same whichever way it is printed (silently, through the
// preview or the print dialog): the page its caller gives, else the one its own style sheet
// names (a receipt roll as long as its content, an A4 sheet), else none: the printer's own.
class DocumentPage
{
public:
    // Paper of exactly `widthMm` x `heightMm`, the shorter side first. Never snapped to a
    // standard size nearby, as Qt does by default (a 38 x 25 mm label would land on A10).
    static QPageSize exactPaper(double widthMm, double heightMm);
    // That paper, in landscape when wider than high, with one margin on every side.
    static QPageLayout layout(double widthMm, double heightMm, double marginMm = 0);
    static QPageLayout layout(const PageSetup &page, double marginMm = 0) { return layout(page.widthMm, page.heightMm, marginMm); }

    // The page of the document's @page rule: its width and height, the content's height
    // (rounded up to a whole millimetre, plus one) where the height is "auto".
    static std::optional<QPageLayout> ofDocument(const QString &html);
    // The caller's page when there is one (with `marginMm`), else the document's own.
    static std::optional<QPageLayout> of(const QString &html, const std::optional<PageSetup> &page, double marginMm = 0);
};
