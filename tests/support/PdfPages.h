#pragma once

#include "host/print/engine/DocumentRenderer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>

// Long printed documents checked page by page against the same document laid out whole.
namespace pdfpages {

// `html` laid out as one document on the pages of `layout` and painted page after page into
// a PDF at `path`: how long documents were printed before they were printed a page at a time.
inline void writeWhole(const QString &html, const QPageLayout &layout, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageLayout(layout);
    const QRectF paint = writer.pageLayout().paintRect(QPageLayout::Millimeter);
    const auto whole = DocumentRenderer::layout(html, DocumentRenderer::mmToCssPx(paint.width()), DocumentRenderer::mmToCssPx(paint.height()));
    QPainter painter(&writer);
    for (int page = 0; page < whole->pageCount(); ++page) {
        if (page)
            writer.newPage();
        DocumentRenderer::drawPage(*whole, painter, page, writer.logicalDpiX());
    }
}

inline int pageCount(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
}

// The matches of `pattern` in the text of page `page` (from 1), sorted; only inside `cropPt`
// (points, from the page's top left) when one is given.
inline QStringList matchesOnPage(const QString &pdf, int page, const QRegularExpression &pattern, const QRectF &cropPt = {})
{
    QStringList arguments{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
    if (!cropPt.isNull())
        arguments << QStringLiteral("-r") << QStringLiteral("72") << QStringLiteral("-x") << QString::number(int(cropPt.x()))
                  << QStringLiteral("-y") << QString::number(int(cropPt.y())) << QStringLiteral("-W")
                  << QString::number(int(cropPt.width())) << QStringLiteral("-H") << QString::number(int(cropPt.height()));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
    text.waitForFinished(30000);
    QStringList found;
    for (auto match = pattern.globalMatch(QString::fromUtf8(text.readAllStandardOutput())); match.hasNext();)
        found.append(match.next().captured());
    found.sort(); // pdftotext's reading order across columns is its own
    return found;
}

} // namespace pdfpages
