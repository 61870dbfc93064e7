#include "host/print/engine/DocumentRenderer.h"

#include "host/print/engine/LongTablePages.h"
#include "host/print/engine/PageBreakPieces.h"
#include "host/print/engine/PrintFonts.h"
#include "host/print/engine/PrintTextDocument.h"
#include "host/print/engine/ReceiptLayout.h"
#include "host/print/engine/RecordedText.h"
#include "host/print/engine/TableSlices.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextTable>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace {

// A very tall page stands for the endless roll of a receipt printer.
constexpr double EndlessPagePx = 1e7;

bool isRightToLeft(const QString &html)
{
    const qsizetype tag = html.indexOf(QLatin1String("<html"), 0, Qt::CaseInsensitive);
    if (tag < 0)
        return false;
    const qsizetype close = html.indexOf(QLatin1Char('>'), tag);
    return QStringView(html).mid(tag, close - tag).contains(QLatin1String("dir=\"rtl\""), Qt::CaseInsensitive);
}

// Qt lays table columns out from the left whatever the direction; a right-to-left document
// gets each row's cells in mirrored order so that its first column is on the right, as in a
// browser. The documents are the program's own: cells hold no nested tables.
QString mirrorTableRows(const QString &html)
{
    static const QRegularExpression row(QStringLiteral("(<tr\\b[^>]*>)(.*?)(</tr>)"),
                                        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<(td|th)\\b[^>]*>.*?</\\1>"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString out;
    out.reserve(html.size());
    qsizetype from = 0;
    auto rows = row.globalMatch(html);
    while (rows.hasNext()) {
        const QRegularExpressionMatch match = rows.next();
        out.append(QStringView(html).mid(from, match.capturedStart() - from));
        QStringList cells;
        auto found = cell.globalMatch(match.capturedView(2));
        while (found.hasNext())
            cells.prepend(found.next().captured());
        out.append(match.capturedView(1));
        out.append(cells.join(QString()));
        out.append(match.capturedView(3));
        from = match.capturedEnd();
    }
    out.append(QStringView(html).mid(from));
    return out;
}

// The page boxes of a document whose body is nothing but `<div class="page" ...>` boxes, each
// as a document of its own (the head and body tags around it); none for any other document.
QStringList pageBoxDocuments(const QString &html)
{
    static const QRegularExpression bodyTag(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression boxTag(QStringLiteral("\\s*<div\\s+class=\"page\"[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression divTag(QStringLiteral("<(/?)div\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch body = bodyTag.match(html);
    if (!body.hasMatch())
        return {};
    const qsizetype contentStart = body.capturedEnd();
    const qsizetype contentEnd = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    if (contentEnd < contentStart)
        return {};
    const QString before = html.left(contentStart);
    const QString after = html.mid(contentEnd);
    QStringList documents;
    qsizetype at = contentStart;
    while (at < contentEnd) {
        if (QStringView(html).mid(at, contentEnd - at).trimmed().isEmpty())
            break;
        const QRegularExpressionMatch open = boxTag.match(html, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!open.hasMatch() || open.capturedEnd() > contentEnd)
            return {};
        // The box ends at the `</div>` that closes it.
        int depth = 1;
        qsizetype close = -1;
        auto tags = divTag.globalMatch(html, open.capturedEnd());
        while (tags.hasNext()) {
            const QRegularExpressionMatch tag = tags.next();
            if (tag.capturedStart() >= contentEnd)
                break;
            depth += tag.capturedLength(1) ? -1 : 1;
            if (depth == 0) {
                close = tag.capturedEnd();
                break;
            }
        }
        if (close < 0)
            return {};
        // The box's own style (its height, its page break) is this renderer's to apply: Qt would
        // read the page break into the box's last line and push that line off the page.
        documents.append(before + QStringLiteral("<div>") + html.mid(open.capturedEnd(), close - open.capturedEnd()) + after);
        at = close;
    }
    return documents;
}

// A paged device painted page after page: a new page before each one but the first.
class PagedPainting
{
public:
    explicit PagedPainting(QPagedPaintDevice &device) : m_device(device), m_dpi(device.logicalDpiX())
    {
        m_begun = m_painter.begin(&device);
        if (m_begun) {
            m_painter.setRenderHint(QPainter::Antialiasing);
            m_painter.setRenderHint(QPainter::TextAntialiasing);
        }
    }

    bool begun() const { return m_begun; }
    QPainter &painter() { return m_painter; }
    double dpi() const { return m_dpi; }

    // Pages [from, to) of `document`; false when the device takes no new page.
    bool paint(QTextDocument &document, int from, int to)
    {
        for (int page = from; page < to; ++page) {
            if (!m_first && !m_device.newPage())
                return false;
            m_first = false;
            DocumentRenderer::drawPage(document, m_painter, page, m_dpi);
        }
        return true;
    }

    bool end() { return m_painter.end(); }

private:
    QPagedPaintDevice &m_device;
    QPainter m_painter;
    double m_dpi;
    bool m_begun = false;
    bool m_first = true;
};

// Where each body row of the long table of a slice stands, top and bottom, in the slice's
// coordinates; none when the slice's table is not found.
struct RowExtent
{
    double top = 0;
    double bottom = 0;
};

QList<RowExtent> bodyRowExtents(QTextDocument &document, int bodyRows)
{
    QTextTable *table = nullptr;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *candidate = qobject_cast<QTextTable *>(frame); candidate && (!table || candidate->rows() > table->rows()))
            table = candidate;
    if (!table)
        return {};
    const int head = table->format().headerRowCount();
    if (table->rows() < head + bodyRows)
        return {};
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    QList<RowExtent> extents;
    extents.reserve(bodyRows);
    for (int r = head; r < head + bodyRows; ++r) {
        RowExtent extent{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            extent.top = std::min(extent.top, layout->blockBoundingRect(document.findBlock(cell.firstPosition())).top());
            extent.bottom = std::max(extent.bottom, layout->blockBoundingRect(document.findBlock(cell.lastPosition())).bottom());
        }
        if (extent.top > extent.bottom) // a row of cells spanned from above
            extent = extents.isEmpty() ? RowExtent{} : RowExtent{extents.last().bottom, extents.last().bottom};
        extents.append(extent);
    }
    return extents;
}

// The first row of each page that starts afresh on it (not carried on from the page before),
// by page; -1 for a page without one.
QList<int> freshRows(const QList<RowExtent> &rows, double pageHeight, int pages)
{
    QList<int> fresh(pages, -1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int page = int(rows.at(i).top / pageHeight);
        if (page < 0 || page >= pages || fresh.at(page) >= 0)
            continue;
        if (i == 0 || rows.at(i - 1).bottom <= page * pageHeight)
            fresh[page] = int(i);
    }
    return fresh;
}

// Paints a long table a few pages at a time. Each slice is laid out and cut into pages by
// QTextDocument as the whole document would be, and painted up to the last page on which a
// row starts afresh. The next slice starts with the rows of the last page painted, which it
// lays out again and leaves out: its next page is then a continued page exactly as the whole
// document has it, the table's head rows repeated above the row that starts it.
bool renderTableSlices(const TableSlices &slices, QPagedPaintDevice &device, double widthPx, double heightPx)
{
    PagedPainting painting(device);
    if (!painting.begun())
        return false;
    // About eight pages a slice: one page of rows is laid out twice.
    constexpr int PagesPerSlice = 8;
    int from = 0;
    int run = TableSlices::MinimumRows;
    int skip = 0;      // pages of the slice painted already (0 or 1)
    int expected = 0;  // with one: the row that must start the slice's second page
    for (;;) {
        const int to = std::min(slices.rowCount(), from + run);
        const auto document = DocumentRenderer::layout(slices.document(from, to), widthPx, heightPx);
        const int pages = std::max(1, document->pageCount());
        const QList<int> fresh = freshRows(bodyRowExtents(*document, to - from), heightPx, pages);
        if (skip && (pages < 2 || fresh.at(1) != expected)) {
            // The page laid out again broke elsewhere: the slice starts with the row itself.
            from += expected;
            skip = 0;
            continue;
        }
        if (to == slices.rowCount())
            return painting.paint(*document, skip, pages) && painting.end();
        int cutPage = pages - 1;
        while (cutPage > skip && fresh.at(cutPage) < 0)
            --cutPage;
        if (cutPage <= skip) {
            // No page ends yet before a fresh row: a longer slice.
            run *= 2;
            continue;
        }
        if (!painting.paint(*document, skip, cutPage))
            return false;
        const int cut = fresh.at(cutPage);
        const int last = fresh.at(cutPage - 1);
        if (last > 0) {
            from += last;
            expected = cut - last;
            skip = 1;
        } else {
            from += cut;
            expected = 0;
            skip = 0;
        }
        run = expected + std::max(TableSlices::MinimumRows, cut * PagesPerSlice / cutPage);
    }
}

// Paints each piece of a document cut at its forced page breaks from a layout of its own.
// The pieces are laid out on the thread pool a few ahead of the painting, which only one
// thread can do: the catalogue of a whole shop is a thousand page layouts.
bool renderPieces(const PageBreakPieces &pieces, QPagedPaintDevice &device, double widthPx, double heightPx)
{
    PagedPainting painting(device);
    if (!painting.begun())
        return false;
    QThread *painter = QThread::currentThread();
    const auto laidOut = [&pieces, widthPx, heightPx, painter](int index) {
        auto document = DocumentRenderer::layout(pieces.document(index), widthPx, heightPx);
        document->pageCount(); // laid out here, not when painted
        document->moveToThread(painter);
        return std::shared_ptr<QTextDocument>(document.release());
    };
    // Enough pieces ahead to keep the pool busy, few enough that their layouts stay small.
    const int ahead = std::clamp(QThreadPool::globalInstance()->maxThreadCount(), 2, 8);
    std::deque<QFuture<std::shared_ptr<QTextDocument>>> pending;
    int next = 0;
    bool ok = true;
    for (int i = 0; i < pieces.count() && ok; ++i) {
        while (next < pieces.count() && next < i + ahead)
            pending.push_back(QtConcurrent::run(laidOut, next++));
        const std::shared_ptr<QTextDocument> document = pending.front().result();
        pending.pop_front();
        ok = painting.paint(*document, 0, std::max(1, document->pageCount()));
    }
    for (QFuture<std::shared_ptr<QTextDocument>> &left : pending)
        left.waitForFinished();
    return ok && painting.end();
}

} // namespace

QString DocumentRenderer::withoutFontFaces(const QString &html)
{
    // The embedded faces are for browsers (the same HTML becomes a PDF elsewhere); here the
    // font database already holds them, and their base64 text is most of the document.
    QString out;
    qsizetype from = 0;
    const QLatin1String marker("@font-face");
    for (;;) {
        const qsizetype at = html.indexOf(marker, from);
        if (at < 0)
            break;
        const qsizetype close = html.indexOf(QLatin1Char('}'), at);
        if (close < 0)
            break;
        if (out.isEmpty())
            out.reserve(html.size());
        out.append(QStringView(html).mid(from, at - from));
        from = close + 1;
    }
    if (from == 0)
        return html;
    out.append(QStringView(html).mid(from));
    return out;
}

std::unique_ptr<QTextDocument> DocumentRenderer::layout(const QString &html, double widthPx, double pageHeightPx)
{
    PrintFonts::ensureRegistered();
    auto document = std::make_unique<PrintTextDocument>();
    document->setDocumentMargin(0);
    document->setUseDesignMetrics(true);
    const QString content = withoutFontFaces(html);
    document->setHtml(isRightToLeft(content) ? mirrorTableRows(content) : content);
    if (pageHeightPx > 0) {
        // Laid out once, on its pages.
        document->setPageSize(QSizeF(widthPx, pageHeightPx));
    } else {
        document->setPageSize(QSizeF(widthPx, EndlessPagePx));
        document->setTextWidth(widthPx);
    }
    return document;
}

std::unique_ptr<ReceiptLayout> DocumentRenderer::fastLayout(const QString &html, double widthPx)
{
    if (qEnvironmentVariableIsSet("QUVENDA_PRINT_RICH_TEXT_ONLY"))
        return nullptr;
    PrintFonts::ensureRegistered();
    return ReceiptLayout::create(withoutFontFaces(html), widthPx);
}

double DocumentRenderer::documentHeight(const QString &html, double widthPx)
{
    if (const auto fast = fastLayout(html, widthPx))
        return fast->height();
    return layout(html, widthPx)->documentLayout()->documentSize().height();
}

QImage DocumentRenderer::renderImage(const QString &html, int widthPx, double scale)
{
    if (widthPx <= 0 || !(scale > 0))
        return {};
    if (const auto fast = fastLayout(html, widthPx / scale)) {
        QImage image(widthPx, std::max(1, int(std::ceil(fast->height() * scale))), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        fast->draw(painter);
        painter.end();
        return image;
    }
    return renderRichText(html, widthPx, scale);
}

QImage DocumentRenderer::renderRichText(const QString &html, int widthPx, double scale)
{
    if (widthPx <= 0 || !(scale > 0))
        return {};
    // layout() has set the endless page already; setting it again would lay it out twice.
    auto document = layout(html, widthPx / scale);
    const double heightCss = document->documentLayout()->documentSize().height();
    const int heightPx = std::max(1, int(std::ceil(heightCss * scale)));
    QImage image(widthPx, heightPx, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = QRectF(0, 0, widthPx / scale, heightCss);
    document->documentLayout()->draw(&painter, context);
    painter.end();
    return image;
}

void DocumentRenderer::drawPage(QTextDocument &document, QPainter &painter, int page, double deviceDpi)
{
    const QSizeF pageSize = document.pageSize();
    painter.save();
    painter.scale(deviceDpi / CssDpi, deviceDpi / CssDpi);
    const QRectF view(0, page * pageSize.height(), pageSize.width(), pageSize.height());
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = view;
    recordedtext::draw(document, painter, context);
    painter.restore();
}

bool DocumentRenderer::renderPages(const QString &html, QPagedPaintDevice &device)
{
    // The printable area in CSS pixels: the page layout's paint rectangle at 96 dpi.
    const QRectF paintMm = device.pageLayout().paintRect(QPageLayout::Millimeter);
    const double widthPx = mmToCssPx(paintMm.width());
    const double heightPx = mmToCssPx(paintMm.height());
    if (!(widthPx > 0) || !(heightPx > 0))
        return false;
    // Page boxes (labels on a roll) print one a page whatever their content: each is laid out
    // alone and cut to its page, as a page-sized box with hidden overflow is in a browser, so
    // a box too full for its page never pushes the next one onto another page.
    // (Only a document with a page box pays for looking; the embedded faces go first, so that
    // the boxes do not each carry them.)
    const bool hasBoxes = html.contains(QLatin1String("<div class=\"page\""), Qt::CaseInsensitive);
    if (const QStringList boxes = hasBoxes ? pageBoxDocuments(withoutFontFaces(html)) : QStringList(); !boxes.isEmpty()) {
        PagedPainting painting(device);
        if (!painting.begun())
            return false;
        QHash<QString, std::shared_ptr<QTextDocument>> laidOut; // equal labels are laid out once
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            std::shared_ptr<QTextDocument> &document = laidOut[boxes.at(i)];
            if (!document)
                document = layout(boxes.at(i), widthPx, heightPx);
            if (!painting.paint(*document, 0, 1))
                return false;
        }
        return painting.end();
    }
    // One long table (a report) is laid out and painted a few pages at a time; a document
    // already cut into pages (the catalogue) a page at a time. (Both leave out the embedded
    // faces of the head themselves: a copy of the whole document without them would double
    // what a long print holds.)
    if (const std::optional<TableSlices> table = TableSlices::of(html)) {
        // A report's rows are drawn straight from their text when they are plain cells.
        if (const std::optional<LongTablePages> rows = LongTablePages::of(*table, isRightToLeft(html.left(4096)), widthPx, heightPx))
            return rows->paint(device);
        return renderTableSlices(*table, device, widthPx, heightPx);
    }
    if (const std::optional<PageBreakPieces> pieces = PageBreakPieces::of(html))
        return renderPieces(*pieces, device, widthPx, heightPx);
    // A document that fits one page is painted from the fast layout; longer ones are cut
    // into pages by QTextDocument, which keeps lines whole across the cut.
    const auto fast = fastLayout(html, widthPx);
    if (fast && fast->height() <= heightPx) {
        PagedPainting painting(device);
        if (!painting.begun())
            return false;
        painting.painter().scale(painting.dpi() / CssDpi, painting.dpi() / CssDpi);
        fast->draw(painting.painter());
        return painting.end();
    }
    auto document = layout(html, widthPx, heightPx);
    PagedPainting painting(device);
    return painting.begun() && painting.paint(*document, 0, std::max(1, document->pageCount())) && painting.end();
}
