/*
 * Prints a document with one very long table by laying out only its first rows and its end with
 * QTextDocument, and placing the body rows in between one at a time. First `of` checks that each
 * body row is plain cells, reads fonts, paddings and edges from the laid-out sample, and gives
 * none unless its own placing agrees with QTextDocument. Then `paint` walks the rows through
 * `place` and hands them to `Painting`. All y values are CSS pixels on one continuous strip where
 * page n starts at n times the page height, and drawing must run from top to bottom, since
 * `Painting` only moves forward through the pages.
 */
#include "host/print/engine/LongTablePages.h"

#include "host/print/engine/DocumentRenderer.h"
#include "host/print/engine/RecordedText.h"
#include "host/print/engine/TextLayoutSteps.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>

namespace {

using textlayout::fixed;

int pageOf(double y, double pageHeight)
{
    // A y exactly on a boundary belongs to the lower page: 1000 on pages 1000 high is page 1.
    // Callers that mean the end of something subtract 0.01 first.
    return int(std::floor(y / pageHeight));
}

// A laid-out page endless enough for the first rows and the last ones.
constexpr double EndlessPx = 1e7;

// A cell's text as QTextDocument reads it: the entities the document writers escape
// decoded, white space collapsed; false for markup inside the cell or another entity.
bool cellText(QStringView markup, QString &out)
{
    out.clear();
    out.reserve(markup.size());
    bool space = false;
    for (qsizetype i = 0; i < markup.size(); ++i) {
        QChar c = markup.at(i);
        if (c == QLatin1Char('<'))
            return false;
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\f')) {
            // A run of white space is only remembered here and written before the next character,
            // so leading and trailing space vanish: "  a \n &amp; b " becomes "a & b". A no-break
            // space is not in this list and stays as it is.
            space = !out.isEmpty();
            continue;
        }
        if (c == QLatin1Char('&')) {
            const qsizetype end = markup.indexOf(QLatin1Char(';'), i);
            if (end < 0)
                return false;
            const QStringView name = markup.mid(i + 1, end - i - 1);
            if (name == QLatin1String("amp"))
                c = QLatin1Char('&');
            else if (name == QLatin1String("lt"))
                c = QLatin1Char('<');
            else if (name == QLatin1String("gt"))
                c = QLatin1Char('>');
            else if (name == QLatin1String("quot"))
                c = QLatin1Char('"');
            else if (name == QLatin1String("#39"))
                c = QLatin1Char('\'');
            else
                return false;
            // Skips to the semicolon, which the loop then steps over. A decoded "<" is therefore
            // added as text and never meets the markup test above.
            i = end;
        }
        if (space)
            out += QLatin1Char(' ');
        space = false;
        out += c;
    }
    return true;
}

// A body row's cells, in the order written, and its signature (the row's and cells' tags,
// which carry everything the style sheet gives them); false for anything but plain cells.
bool readRow(QStringView row, QString &signature, QStringList &texts)
{
    signature.clear();
    texts.clear();
    qsizetype close = row.indexOf(QLatin1Char('>'));
    if (close < 0)
        return false;
    // The signature starts with the whole row tag and gains each cell's tag below. Two rows share
    // a look only if these match character for character, so a different class or attribute order
    // makes a new kind.
    signature += row.left(close + 1);
    qsizetype at = close + 1;
    QString text;
    for (;;) {
        while (at < row.size() && row.at(at).isSpace())
            ++at;
        if (row.mid(at).startsWith(QLatin1String("</tr>"), Qt::CaseInsensitive))
            return !texts.isEmpty();
        // The length test comes before reading the character after "<td", which must be ">" or
        // white space so that a longer tag name does not pass as a cell.
        if (!row.mid(at).startsWith(QLatin1String("<td"), Qt::CaseInsensitive) || at + 3 >= row.size()
            || !(row.at(at + 3) == QLatin1Char('>') || row.at(at + 3).isSpace()))
            return false;
        close = row.indexOf(QLatin1Char('>'), at);
        const qsizetype end = close < 0 ? -1 : row.indexOf(QLatin1String("</td>"), close, Qt::CaseInsensitive);
        if (end < 0)
            return false;
        const QStringView tag = row.mid(at, close + 1 - at);
        // A spanning cell would break the one text per column that the rest relies on, and inline
        // styles are refused too. The words are looked for anywhere in the tag, so a class name
        // containing "span" also turns the row down.
        if (tag.contains(QLatin1String("span"), Qt::CaseInsensitive) || tag.contains(QLatin1String("style"), Qt::CaseInsensitive))
            return false;
        signature += tag;
        if (!cellText(row.mid(close + 1, end - close - 1), text))
            return false;
        texts.append(text);
        // Five is the length of "</td>".
        at = end + 5;
    }
}

QTextTable *longestTable(QTextDocument &document)
{
    // Only tables directly in the root frame are considered, not nested ones. Of two equally long
    // tables the first wins, and null comes back when there is none.
    QTextTable *table = nullptr;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *candidate = qobject_cast<QTextTable *>(frame); candidate && (!table || candidate->rows() > table->rows()))
            table = candidate;
    return table;
}

QRectF cellContent(QTextDocument &document, const QTextTableCell &cell)
{
    // The rectangle is that of the cell's first block, in document coordinates and inside the
    // padding. It stands for the whole cell only because `of` refuses body cells with more than
    // one block.
    return document.documentLayout()->blockBoundingRect(document.findBlock(cell.firstPosition()));
}

// Paints the band [top, bottom) of a document laid out on an endless page at `at`.
void paintBand(QPainter &painter, QTextDocument &document, double top, double bottom, double at)
{
    // Written as a negated comparison so that an empty band, a reversed one and a NaN all paint
    // nothing.
    if (!(bottom > top))
        return;
    painter.save();
    // Moves document y `top` to strip y `at`: a band from 500 placed at 1200 is shifted by 700.
    // The clip below is given in the shifted coordinates and intersects the page's own clip, so
    // nothing spills onto the neighbouring page's area.
    painter.translate(0, at - top);
    const QRectF band(0, top, document.pageSize().width() + 2, bottom - top);
    painter.setClipRect(band, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = band;
    recordedtext::draw(document, painter, context);
    painter.restore();
}

} // namespace

// One body row as placed on the strip. `look` points into `m_looks`, so it is valid only while
// that vector is unchanged. The layouts are kept when the object is used for another row.
struct LongTablePages::PlacedRow
{
    const RowLook *look = nullptr;
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<double> contentTops; // each cell's content origin
    double top = 0;
    double height = 0;
};

LongTablePages::LongTablePages(LongTablePages &&) noexcept = default;
LongTablePages::~LongTablePages() = default;

// Where the next row may start, given where the one above ended. With pages 1000 high and a head
// of 40, a bottom of 1000 or 1010 gives 1040, just below the repeated head, while 1100 stays 1100.
double LongTablePages::rowStart(double bottom, double pageHeight) const
{
    const int page = pageOf(bottom, pageHeight);
    const double pageTop = page * pageHeight + m_headHeight;
    if (bottom > (page + 1) * pageHeight)
        return pageTop + pageHeight;
    return std::max(bottom, pageTop);
}

// Lays out each cell's text from `top`, breaking between lines at page feet, and sets the row's
// height to that of its tallest cell. Returns true when no cell got its first line onto the page
// holding `top`; the caller then has to place the row again on the next page. A negative
// `padBottom` means each cell's own. `texts` must have an entry for each cell of the look, in the
// same order.
bool LongTablePages::place(const RowLook &look, const QStringList &texts, double top, double pageHeight, double padBottom, PlacedRow &row) const
{
    row.look = &look;
    row.top = top;
    row.height = 0;
    row.layouts.resize(look.cells.size());
    row.contentTops.resize(look.cells.size());
    const double rowPageBottom = (pageOf(top, pageHeight) + 1) * pageHeight;
    bool allPushed = true;
    for (size_t c = 0; c < look.cells.size(); ++c) {
        const CellLook &cell = look.cells[c];
        const QString &text = texts.at(qsizetype(c));
        const double bottomPad = padBottom >= 0 ? padBottom : cell.padBottom;
        auto &layout = row.layouts[c];
        if (!layout)
            layout = std::make_unique<QTextLayout>();
        layout->setText(text);
        layout->setFont(cell.font);
        QTextOption option = textlayout::blockOption(text, cell.direction, cell.alignment,
                                                     cell.noWrap ? QTextOption::ManualWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        const double frameY = top + cell.padTop;
        // Text continued on a later page starts below the repeated head rows and the cell's own
        // top padding.
        const double topMargin = m_headHeight + cell.padTop;
        // A line must end above the cell's bottom padding and its whole bottom edge.
        const double bottomEdge = 2 * (bottomPad - (cell.padBottom - cell.edge / 2));
        // With 4 of padding and an edge of 1, `padBottom` is 4.5 and the bottom edge comes out as
        // 1, so on a page 1000 high lines must end by 994.5. For the last row the edge comes out
        // as the wider one shared with the totals row.
        double pageBottom = (pageOf(frameY, pageHeight) + 1) * pageHeight - bottomPad - bottomEdge;
        // Zero unless the content origin falls in the head area of a page. A row at 997 with 4.5
        // of top padding has its origin at 1001.5; with a head of 40 its text must start at
        // 1044.5, so the offset is 43.
        double y = std::max(0.0, pageOf(frameY, pageHeight) * pageHeight + topMargin - frameY);
        double first = -1;
        // The second pass runs only for a cell that must not wrap and turned out too wide;
        // otherwise the first one ends the loop.
        for (int pass = 0; pass < 2; ++pass) {
            layout->beginLayout();
            double at = y;
            first = -1;
            double bottom = pageBottom;
            bool overflow = false;
            for (;;) {
                QTextLine line = layout->createLine();
                if (!line.isValid())
                    break;
                line.setLeadingIncluded(true);
                line.setLineWidth(cell.width);
                const double height = fixed(line.height());
                // A line crossing the limit moves whole to the text start of the next page, and
                // the limit moves with it. The test is made once a line, so a line taller than a
                // page is placed anyway rather than pushed on for ever.
                if (frameY + at + height > bottom) {
                    at = (pageOf(frameY + at, pageHeight) + 1) * pageHeight + topMargin - frameY;
                    bottom += pageHeight;
                }
                line.setPosition(QPointF(0, at));
                if (first < 0)
                    first = at;
                at += height;
                overflow = overflow || line.naturalTextWidth() > cell.width + 0.5;
            }
            layout->endLayout();
            // A figure too wide for its column wraps rather than running into the next one.
            if (pass == 0 && cell.noWrap && overflow) {
                option.setWrapMode(QTextOption::WrapAnywhere);
                layout->setTextOption(option);
                continue;
            }
            // `at` includes the gaps left at page feet, so the height of a row that spans pages
            // covers the unused strip and the repeated head as well.
            row.height = std::max(row.height, at + cell.padTop + bottomPad);
            break;
        }
        row.contentTops[c] = frameY;
        // One cell whose text starts on the row's first page is enough to keep the row there; the
        // other cells then continue on the next page on their own.
        if (top + cell.padTop + std::max(0.0, first) < rowPageBottom)
            allPushed = false;
    }
    // QTextDocument rounds a row's height to whole pixels.
    row.height = std::floor(fixed(row.height) + 0.5);
    return allPushed;
}

// Builds the layout, or gives none as soon as something differs from what `place` and `Painting`
// can reproduce. The order matters: the cheap check of each row comes first, then the two small
// documents, then the looks read from them, and last the comparison that needs all of these.
std::optional<LongTablePages> LongTablePages::of(const TableSlices &slices, bool rightToLeft, double widthPx, double heightPx)
{
    if (qEnvironmentVariableIsSet("QUVENDA_PRINT_RICH_TEXT_ONLY"))
        return std::nullopt;
    const int rows = slices.rowCount();
    // Every body row plain cells, and the first row of each kind among the first few.
    QHash<QString, int> firstOfKind;
    QString signature;
    QStringList texts;
    int columns = -1;
    for (int r = 0; r < rows; ++r) {
        if (!readRow(slices.row(r), signature, texts))
            return std::nullopt;
        if (columns < 0)
            columns = int(texts.size());
        if (texts.size() != columns)
            return std::nullopt;
        if (!firstOfKind.contains(signature)) {
            // Each kind must show up by row index 40, because its look is read from the sample and
            // the sample has to reach its first row.
            if (r > 40)
                return std::nullopt;
            firstOfKind.insert(signature, r);
        }
    }
    int sampleRows = 0;
    for (const int first : std::as_const(firstOfKind))
        sampleRows = std::max(sampleRows, first + 1);
    // At least 12 rows are compared where the table has them. With 500 rows of two kinds that
    // start at 0 and 1 the sample is 12; with 10 rows it is 8. The check below gives up when the
    // sample would reach the last row, which also turns away an empty table, so `m_looks.front()`
    // further down exists.
    sampleRows = std::max(sampleRows, std::min(rows - 2, 12));
    if (sampleRows >= rows - 1)
        return std::nullopt;

    LongTablePages pages;
    pages.m_slices = slices;
    pages.m_rightToLeft = rightToLeft;
    pages.m_width = widthPx;
    pages.m_pageHeight = fixed(heightPx);
    // Both documents are laid out without a page height, as one endless page, so positions in them
    // hold no page breaks.
    pages.m_head = std::shared_ptr<QTextDocument>(DocumentRenderer::layout(slices.document(0, sampleRows), widthPx).release());
    pages.m_tail = std::shared_ptr<QTextDocument>(DocumentRenderer::layout(slices.document(rows - 1, rows), widthPx).release());
    QTextDocument &head = *pages.m_head;
    QTextDocument &tail = *pages.m_tail;
    QTextTable *headTable = longestTable(head);
    QTextTable *tailTable = longestTable(tail);
    if (!headTable || !tailTable)
        return std::nullopt;
    const int headRows = headTable->format().headerRowCount();
    // The row counts confirm that the head document holds just the head and the sample, and the
    // tail document the head, the last row and the totals row. Zero spacing, collapsed borders and
    // no table border mean that a row starts exactly where the one above ends.
    if (headRows < 1 || headTable->rows() != headRows + sampleRows || headTable->columns() != columns || tailTable->columns() != columns
        || tailTable->format().headerRowCount() != headRows || tailTable->rows() != headRows + 2 || headTable->format().cellSpacing() != 0
        || !headTable->format().borderCollapse() || headTable->format().border() != 0)
        return std::nullopt;

    // The looks of the body rows, from the first row of each kind.
    const auto lookOfCell = [&](QTextDocument &document, QTextTable &table, int row, int column, CellLook &look) {
        const QTextTableCell cell = table.cellAt(row, column);
        // `place` lays out a single text for each column, so spanning cells and cells of several
        // blocks are refused.
        if (!cell.isValid() || cell.columnSpan() != 1 || cell.rowSpan() != 1 || cell.firstCursorPosition().block() != cell.lastCursorPosition().block())
            return false;
        const QTextBlock block = document.findBlock(cell.firstPosition());
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        const double edge = format.topBorder();
        // The grid is drawn with one width for all four sides of a cell.
        if (format.bottomBorder() != edge || format.leftBorder() != edge || format.rightBorder() != edge)
            return false;
        QTextCharFormat chars = block.charFormat();
        // The first fragment's format carries the font and colour of the text itself; an empty
        // cell has no fragment and keeps the block's.
        if (block.begin() != block.end() && block.begin().fragment().isValid())
            chars = block.begin().fragment().charFormat();
        look.font = chars.font().resolve(document.defaultFont());
        look.color = chars.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : chars.foreground().color();
        look.alignment = block.blockFormat().alignment();
        look.direction = block.blockFormat().layoutDirection();
        if (look.direction == Qt::LayoutDirectionAuto)
            look.direction = document.defaultTextOption().textDirection();
        look.noWrap = block.blockFormat().nonBreakableLines();
        const QRectF content = cellContent(document, cell);
        look.x = content.x();
        look.width = content.width();
        // `left` and `right` are the middle of the grid lines, as collapsed edges lie half on each
        // side. Content at 20.5 with 4 of padding and an edge of 1 gives a left of 16. The
        // paddings below include the same half edge, so 4 becomes 4.5.
        look.left = content.x() - format.leftPadding() - edge / 2;
        look.right = content.right() + format.rightPadding() + edge / 2;
        look.padTop = format.topPadding() + edge / 2;
        look.padBottom = format.bottomPadding() + edge / 2;
        look.background = format.background();
        look.edge = edge;
        look.edgeBrush = format.topBorderBrush();
        return true;
    };
    for (auto it = firstOfKind.cbegin(); it != firstOfKind.cend(); ++it) {
        RowLook look;
        look.cells.resize(columns);
        for (int c = 0; c < columns; ++c)
            if (!lookOfCell(head, *headTable, headRows + it.value(), c, look.cells[c]))
                return std::nullopt;
        // The value is the look's index in `m_looks`. That order is the hash's and not the order
        // of the rows, so a row's look has to be found by its signature.
        pages.m_signatures.insert(it.key(), int(pages.m_looks.size()));
        pages.m_looks.push_back(std::move(look));
    }

    // Where the table and its first row start, from the first head cell and the first row.
    const QTextTableCell firstHead = headTable->cellAt(0, 0);
    const QTextTableCellFormat firstHeadFormat = firstHead.format().toTableCellFormat();
    pages.m_tableTop = fixed(cellContent(head, firstHead).top() - firstHeadFormat.topPadding() - firstHeadFormat.topBorder() / 2);
    const double firstRowTop = fixed(cellContent(head, headTable->cellAt(headRows, 0)).top() - pages.m_looks.front().cells.front().padTop);
    pages.m_headHeight = firstRowTop - pages.m_tableTop;
    // The first page needs at least 200 pixels below the head rows.
    if (!(pages.m_headHeight > 0) || firstRowTop + 200 > pages.m_pageHeight)
        return std::nullopt;

    // The first rows laid out here must stand where QTextDocument put them, line for line.
    PlacedRow row;
    double top = firstRowTop;
    for (int r = 0; r < sampleRows; ++r) {
        readRow(slices.row(r), signature, texts);
        // Texts are in written order while looks are by table column, so they are turned round to
        // give each text the look with its index.
        if (rightToLeft)
            std::reverse(texts.begin(), texts.end());
        const RowLook &look = pages.m_looks[size_t(pages.lookOf(signature))];
        // The page height here is far beyond any sample, so no line is moved by a page break.
        pages.place(look, texts, top, EndlessPx * 10, -1, row);
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = headTable->cellAt(headRows + r, c);
            const QTextBlock block = head.findBlock(cell.firstPosition());
            // As `top` adds up the heights computed here, a wrong height in one row shows as a
            // shifted line in the next. The line count catches text that wraps differently.
            if (std::abs(cellContent(head, cell).top() - row.contentTops[size_t(c)] - row.layouts[size_t(c)]->lineAt(0).y()) > 0.02
                || block.layout()->lineCount() != row.layouts[size_t(c)]->lineCount())
                return std::nullopt;
        }
        top += row.height;
    }

    // The tail: the last row, the totals row under it, and what follows the table.
    for (int c = 0; c < columns; ++c) {
        const QRectF at = cellContent(tail, tailTable->cellAt(headRows, c));
        const QRectF expected = cellContent(head, headTable->cellAt(headRows, c));
        if (std::abs(at.x() - expected.x()) > 0.02 || std::abs(at.width() - expected.width()) > 0.02)
            return std::nullopt; // the last rows would widen a column
    }
    const QTextTableCell totals = tailTable->cellAt(headRows + 1, 0);
    const QTextTableCellFormat totalsFormat = totals.format().toTableCellFormat();
    const CellLook &bodyCell = pages.m_looks.front().cells.front();
    // Where two rows meet, the wider of their edges is the one drawn. With 4 of bottom padding, a
    // body edge of 1 and a totals edge of 3, the last row's bottom padding becomes 4.5 - 0.5 + 1.5
    // = 5.5.
    const double collapsed = std::max(bodyCell.edge, totalsFormat.topBorder());
    pages.m_lastPadBottom = bodyCell.padBottom - bodyCell.edge / 2 + collapsed / 2;
    readRow(slices.row(rows - 1), signature, texts);
    if (rightToLeft)
        std::reverse(texts.begin(), texts.end());
    if (pages.lookOf(signature) < 0)
        return std::nullopt;
    const double lastTop = fixed(cellContent(tail, tailTable->cellAt(headRows, 0)).top() - bodyCell.padTop);
    pages.place(pages.m_looks[size_t(pages.lookOf(signature))], texts, lastTop, EndlessPx * 10, pages.m_lastPadBottom, row);
    // The grid line between the last row and the totals row, found by placing the last row the
    // same way `paint` will. The tail is later cut from the document at this line.
    pages.m_tailTop = lastTop + row.height;
    const QTextBlock totalsBlock = tail.findBlock(totals.firstPosition());
    if (totalsBlock.layout()->lineCount() < 1)
        return std::nullopt;
    pages.m_tailPadTop = fixed(cellContent(tail, totals).top() - pages.m_tailTop);
    pages.m_tailPadBottom = totalsFormat.bottomPadding() + totalsFormat.bottomBorder() / 2;
    pages.m_tailEdge = totalsFormat.bottomBorder();
    pages.m_tailLine = fixed(totalsBlock.layout()->lineAt(0).height());
    // The measured distance to the totals text must equal its padding plus half the shared edge.
    // If it does not, the height computed for the last row is off and the cut would be in the
    // wrong place.
    if (std::abs(pages.m_tailPadTop - (totalsFormat.topPadding() + collapsed / 2)) > 0.02)
        return std::nullopt;
    const QTextBlock after = tail.findBlock(tailTable->lastPosition() + 1);
    if (!after.isValid())
        return std::nullopt;
    pages.m_tailTableEnd = tail.documentLayout()->blockBoundingRect(after).top();
    pages.m_tailEnd = tail.documentLayout()->documentSize().height();
    // What follows the table is moved to a new page in one piece and never split, so it may take
    // up half a page at most.
    if (!(pages.m_tailTableEnd > pages.m_tailTop) || pages.m_tailEnd - pages.m_tailTableEnd > pages.m_pageHeight / 2)
        return std::nullopt;
    return pages;
}

// The device page by page: each page after the first with the table's head rows on it.
class LongTablePages::Painting
{
public:
    Painting(const LongTablePages &pages, QPagedPaintDevice &device) : m_pages(pages), m_device(device)
    {
        m_begun = m_painter.begin(&device);
        if (m_begun) {
            m_painter.setRenderHint(QPainter::Antialiasing);
            m_painter.setRenderHint(QPainter::TextAntialiasing);
            // CSS pixels to device dots: 600 dots per inch give 6.25.
            m_scale = device.logicalDpiX() / DocumentRenderer::CssDpi;
            view(0);
        }
    }

    bool begun() const { return m_begun; }
    bool failed() const { return m_failed; }
    QPainter &painter() { return m_painter; }
    bool end() { return m_painter.end() && !m_failed; }

    // Onto page `page`, a new page for each one between; `head`: with the head rows.
    void advanceTo(int page, bool head = true)
    {
        // Does nothing when the page is already reached; there is no way back to an earlier one.
        // The view is set anew before the head is painted, as the old clip would hide it.
        while (m_page < page && !m_failed) {
            if (!m_device.newPage()) {
                m_failed = true;
                return;
            }
            ++m_page;
            view(m_page);
            if (head)
                paintBand(m_painter, *m_pages.m_head, m_pages.m_tableTop, m_pages.m_tableTop + m_pages.m_headHeight, m_page * m_pages.m_pageHeight);
        }
    }

    // `closed`: with its bottom edge, where no row follows right under it.
    void draw(const PlacedRow &row, bool closed)
    {
        const double H = m_pages.m_pageHeight;
        const int first = pageOf(row.top, H);
        // The 0.01 keeps a row that ends exactly at the foot from claiming the next page: 900 plus
        // 100 on pages 1000 high stays on page 0.
        const int last = std::max(first, pageOf(row.top + row.height - 0.01, H));
        for (int page = first; page <= last && !m_failed; ++page) {
            advanceTo(page);
            drawOnPage(row, closed || page < last, page);
        }
    }

private:
    void view(int page)
    {
        // Starts from a clean transform, or the scale and shift of earlier pages would add up.
        // Afterwards strip coordinates can be used directly, and the clip leaves only this page's
        // part of them.
        m_painter.resetTransform();
        m_painter.scale(m_scale, m_scale);
        m_painter.translate(0, -page * m_pages.m_pageHeight);
        m_painter.setClipRect(QRectF(-1, page * m_pages.m_pageHeight, m_pages.m_width + 2, m_pages.m_pageHeight));
    }

    void drawOnPage(const PlacedRow &row, bool closed, int page)
    {
        const std::vector<CellLook> &cells = row.look->cells;
        const double bottom = row.top + row.height;
        // Backgrounds and edges as one fill a brush: a row of separate fills costs the PDF
        // a state change each.
        m_painter.setPen(Qt::NoPen);
        // Neighbouring cells with the same background are filled as one rectangle over the full
        // row height, and the page clip trims a row that spans pages.
        for (size_t c = 0; c < cells.size();) {
            size_t end = c + 1;
            while (end < cells.size() && cells[end].background == cells[c].background)
                ++end;
            if (cells[c].background.style() != Qt::NoBrush)
                m_painter.fillRect(QRectF(cells[c].left, row.top, cells[end - 1].right - cells[c].left, row.height), cells[c].background);
            c = end;
        }
        // An invalid colour equals no cell's colour, so the first cell sets the pen, which is off
        // after the fills.
        QColor pen;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].color != pen) {
                pen = cells[c].color;
                m_painter.setPen(pen);
            }
            // Each line on the page that holds its top only: a line drawn on another page
            // would lie, clipped but readable, in this page's text.
            const QTextLayout &layout = *row.layouts[c];
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                if (pageOf(row.contentTops[c] + line.y(), m_pages.m_pageHeight) == page)
                    recordedtext::draw(line, m_painter, QPointF(cells[c].x, row.contentTops[c]));
            }
        }
        // The collapsed edges: a bar centred on each line of the grid, each drawn once (the
        // row below draws the edge between them).
        m_painter.setPen(Qt::NoPen);
        // Neighbours with the same edge and brush share their bars. For grid lines at 16 and 116
        // and an edge of 1, the top bar starts at 15.5 and is 101 wide, covering both corners.
        for (size_t c = 0; c < cells.size();) {
            const CellLook &cell = cells[c];
            size_t end = c + 1;
            while (end < cells.size() && cells[end].edge == cell.edge && cells[end].edgeBrush == cell.edgeBrush)
                ++end;
            if (cell.edge > 0) {
                const double half = cell.edge / 2;
                const double left = cell.left - half;
                const double width = cells[end - 1].right - cell.left + cell.edge;
                m_bars.clear();
                m_bars.append(QRectF(left, row.top - half, width, cell.edge));
                if (closed)
                    m_bars.append(QRectF(left, bottom - half, width, cell.edge));
                // The upright bars stop short of the horizontal ones, so the corners are not
                // painted twice. Each cell draws its left line; the right one is drawn only at the
                // end of the row, since elsewhere it is the next cell's left line.
                for (size_t k = c; k < end; ++k)
                    m_bars.append(QRectF(cells[k].left - half, row.top + half, cell.edge, row.height - cell.edge));
                if (end == cells.size())
                    m_bars.append(QRectF(cells[end - 1].right - half, row.top + half, cell.edge, row.height - cell.edge));
                m_painter.setBrush(cell.edgeBrush);
                m_painter.drawRects(m_bars.constData(), int(m_bars.size()));
            }
            c = end;
        }
        m_painter.setBrush(Qt::NoBrush);
    }

    // A member so that its memory is used again from row to row.
    QList<QRectF> m_bars;
    const LongTablePages &m_pages;
    QPagedPaintDevice &m_device;
    QPainter m_painter;
    double m_scale = 1;
    int m_page = 0;
    bool m_begun = false;
    bool m_failed = false;
};

// Draws each row one step late: only when the next row is placed is it known whether the row must
// be stretched to the foot and whether it needs its own bottom edge. Returns false when the
// painter cannot begin or end, a new page fails or a row cannot be read.
bool LongTablePages::paint(QPagedPaintDevice &device) const
{
    Painting painting(*this, device);
    if (!painting.begun())
        return false;
    const double H = m_pageHeight;
    QPainter &painter = painting.painter();
    // Everything above the table and the head rows, which stand on the first page where the head
    // document has them.
    paintBand(painter, *m_head, 0, m_tableTop + m_headHeight, 0);

    const int rows = m_slices.rowCount();
    QString signature;
    QStringList texts;
    // Two places used in turn, so that `pending` stays intact while the next row is laid out in
    // the other.
    PlacedRow rowsAt[2];
    PlacedRow *pending = nullptr;
    double bottom = m_tableTop + m_headHeight;
    for (int r = 0; r < rows && !painting.failed(); ++r) {
        if (!readRow(m_slices.row(r), signature, texts))
            return false;
        if (m_rightToLeft)
            std::reverse(texts.begin(), texts.end());
        const int look = lookOf(signature);
        if (look < 0)
            return false;
        PlacedRow &row = rowsAt[r % 2];
        const double padBottom = r == rows - 1 ? m_lastPadBottom : -1;
        double top = rowStart(bottom, H);
        if (place(m_looks[size_t(look)], texts, top, H, padBottom, row)) {
            // Every first line went over the page's foot: the row starts the next page,
            // the row above it drawn down to the foot.
            const double pageBottom = (pageOf(top, H) + 1) * H;
            if (pending)
                pending->height = pageBottom - pending->top;
            // With pages 1000 high and a head of 40, a row that found no room at 985 is placed
            // again at 1040.
            top = pageBottom + m_headHeight;
            place(m_looks[size_t(look)], texts, top, H, padBottom, row);
        }
        // The exact comparison works because `rowStart` returns the bottom unchanged when the row
        // follows directly, and both sides are then the same sum. Any move to another page makes
        // them differ, and the row is closed.
        if (pending)
            painting.draw(*pending, pending->top + pending->height != row.top);
        pending = &row;
        bottom = row.top + row.height;
    }
    // The totals row, on the last row's page if its first line fits there.
    double totalsTop = rowStart(bottom, H);
    const double pageBottom = (pageOf(totalsTop, H) + 1) * H;
    // With 5.5 above a line of 16, and 4.5 and 1 below it, the totals row stays on a page 1000
    // high if it starts at 973 or before.
    if (totalsTop + m_tailPadTop + m_tailLine > pageBottom - m_tailPadBottom - m_tailEdge) {
        if (pending)
            pending->height = pageBottom - pending->top;
        totalsTop = pageBottom + m_headHeight;
    }
    // Closed even though the totals row follows, because the band cut from the tail starts at the
    // middle of the shared edge. It must be drawn before moving on to the totals row's page.
    if (pending)
        painting.draw(*pending, true);
    painting.advanceTo(pageOf(totalsTop, H));
    const double tableEnd = totalsTop + (m_tailTableEnd - m_tailTop);
    double footTop = tableEnd;
    // If the part after the table would cross the foot, all of it starts at the top of the next
    // page, which gets no head rows because no table continues there.
    if (pageOf(footTop + (m_tailEnd - m_tailTableEnd) - 0.01, H) > pageOf(footTop, H))
        footTop = (pageOf(footTop, H) + 1) * H;
    paintBand(painter, *m_tail, m_tailTop, m_tailTableEnd, totalsTop);
    painting.advanceTo(pageOf(footTop, H), false);
    paintBand(painter, *m_tail, m_tailTableEnd, m_tailEnd, footTop);
    return painting.end();
}
