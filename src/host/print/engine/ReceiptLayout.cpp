/*
 * Lays a simple receipt out as a stack of text blocks, rules, images and tables, placed as
 * QTextDocument would place them, and paints the result. create() reads the markup and its style
 * sheet, lets Builder turn the node tree into items, and then places the items from top to bottom;
 * draw() paints from the stored positions without measuring again. Builder sets `ok` to false at a
 * construct it does not reproduce and nothing sets it back, so create() returns null instead of a
 * layout that differs. Table columns and rows are sized in layoutTable().
 */
#include "host/print/engine/ReceiptLayout.h"

#include "host/print/engine/MarkupBounds.h"
#include "host/print/engine/MarkupReader.h"
#include "host/print/engine/PrintStyleSheet.h"
#include "host/print/engine/PrintTextDocument.h"
#include "host/print/engine/RecordedText.h"
#include "host/print/engine/TextLayoutSteps.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QThread>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace {

// QTextDocument lays a table's cells out this wide first, to learn their widest content.
constexpr double UnboundedWidth = 8388607.0;

using textlayout::fixed;
using textlayout::visualAlignment;

double ceilFixed(double value)
{
    return std::ceil(fixed(value));
}

// Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
double roundFixed(double value)
{
    return std::floor(fixed(value) + 0.5);
}

// Cuts the quotient to whole 64ths, so that shares of a width do not add up to more than the
// width. For 10 by 3, 640 / 3 = 213.33 is cut to 213, which gives 3.328125, and three such shares
// make 9.984375.
double divide(double value, int by)
{
    return std::trunc(fixed(value) * 64.0 / by) / 64.0;
}

// "12px", "0": a length in CSS pixels; false for anything else.
bool pixels(const QString &text, double &out)
{
    // A bare number other than "0" is refused, as are negative lengths and other units. `out` may
    // have been changed even when the result is false.
    const QString value = text.trimmed();
    if (value == QLatin1String("0")) {
        out = 0;
        return true;
    }
    if (!value.endsWith(QLatin1String("px")))
        return false;
    bool ok = false;
    out = value.chopped(2).toDouble(&ok);
    return ok && out >= 0;
}

// A cell edge: "0", "none", or "<n>px solid #000".
bool edgeWidth(const QString &text, double &out)
{
    const QString value = text.simplified();
    if (value == QLatin1String("0") || value == QLatin1String("none")) {
        out = 0;
        return true;
    }
    const QStringList parts = value.split(QLatin1Char(' '));
    // "1px solid #000" gives 1; a dashed or grey edge is refused, because draw() fills edges as
    // solid black bars.
    return parts.size() == 3 && parts.at(1) == QLatin1String("solid")
           && (parts.at(2) == QLatin1String("#000") || parts.at(2) == QLatin1String("#000000")) && pixels(parts.at(0), out);
}

} // namespace

// The inherited text properties of an element. It is copied from parent to child, so a value set
// on the body reaches the cells unless something between them replaces it. A pixel size of 0 or an
// empty family list means that no element has set one yet; Builder::text() refuses text in that
// state.
struct ReceiptLayout::Style
{
    QStringList families;
    double pixelSize = 0;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool noWrap = false;
    Qt::LayoutDirection direction = Qt::LeftToRight; // LayoutDirectionAuto: from the text

    QFont font() const
    {
        QFont font;
        font.setFamilies(families);
        // The fraction is cut off here and in format() alike: 12.5px is set as 12. The two have to
        // agree, since an empty block takes its height from font() while text takes its size from
        // format().
        font.setPixelSize(int(pixelSize));
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        return font;
    }
    QTextCharFormat format() const
    {
        QTextCharFormat format;
        format.setFontFamilies(families);
        format.setProperty(QTextFormat::FontPixelSize, int(pixelSize));
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        return format;
    }
};

// Walks the node tree into blocks and tables; `ok` turns false at the first construct the
// fast layout does not reproduce.
class ReceiptLayout::Builder
{
public:
    Builder(const PrintStyleSheet &sheet, bool rightToLeft) : m_sheet(sheet), m_rightToLeft(rightToLeft) {}

    // Goes from true to false and never back. The methods may carry on for a while after that, so
    // what they have built counts only if this is still true at the end.
    bool ok = true;

    // The place that receives finished blocks, together with the block still being written. One of
    // `items` and `blocks` is set: `blocks` inside a table cell, `items` on the page. Inline
    // elements add to the open block; flush() closes it.
    struct Flow
    {
        std::vector<Item> *items = nullptr;   // the page
        std::vector<Block> *blocks = nullptr; // a cell
        Style style;                          // of the element holding the open block
        QString text;
        QList<QTextLayout::FormatRange> formats;
        // True once the block has a character that is not a space; whitespace alone does not open
        // one.
        bool open = false;
    };

    // The style of `node` under `parent`, with its padding, margins and edges.
    struct Computed
    {
        Style style;
        // Sides run top, right, bottom, left. -1 means that the style gives no padding for that
        // side, so the table's cellpadding applies; it cannot be mistaken for a given value,
        // because pixels() refuses negative lengths.
        double padding[4] = {-1, -1, -1, -1};
        double margin[4] = {0, 0, 0, 0};
        double borderTop = 0;
        double borderBottom = 0;
        bool collapse = false;
    };

    // Starts from the parent's style and applies the tag, the dir attribute, the declarations and
    // last the align attribute. Padding, margins and edges start afresh, as they are not
    // inherited. A property that would change the look in a way the layout cannot follow sets `ok`
    // to false, while the returned values may then be half filled.
    Computed compute(const MarkupNode &node, const Style &parent)
    {
        Computed c;
        c.style = parent;
        const QString tag = node.tag;
        // Set before the declarations are read, so that a `font-weight:normal` can still undo the
        // tag's bold.
        if (tag == QLatin1String("b") || tag == QLatin1String("strong") || tag == QLatin1String("th"))
            c.style.bold = true;
        const QString dir = node.attribute(QStringLiteral("dir"));
        if (dir == QLatin1String("rtl"))
            c.style.direction = Qt::RightToLeft;
        else if (dir == QLatin1String("ltr"))
            c.style.direction = Qt::LeftToRight;
        else if (dir == QLatin1String("auto"))
            c.style.direction = Qt::LayoutDirectionAuto;
        else if (!dir.isEmpty())
            ok = false;
        const QMap<QString, QString> declarations = m_sheet.declarations(node);
        const bool block = tag == QLatin1String("div") || tag == QLatin1String("td") || tag == QLatin1String("th");
        bool cssAlignment = false;
        for (auto it = declarations.cbegin(); it != declarations.cend(); ++it) {
            const QString &property = it.key();
            const QString value = it.value().trimmed();
            if (property == QLatin1String("font-family")) {
                QStringList families;
                for (QString family : value.split(QLatin1Char(','))) {
                    family = family.trimmed();
                    // `'Tajawal'` becomes Tajawal. The size test keeps a lone quote mark from
                    // being cut to a negative length.
                    if (family.size() > 1 && (family.startsWith(QLatin1Char('\'')) || family.startsWith(QLatin1Char('"'))))
                        family = family.mid(1, family.size() - 2);
                    families.append(family);
                }
                c.style.families = families;
            } else if (property == QLatin1String("font-size")) {
                double px = 0;
                if (pixels(value, px))
                    c.style.pixelSize = px;
                else if (!value.endsWith(QLatin1String("em"))) // sizes relative to the parent stay the parent's, as in QTextDocument
                    ok = false;
            } else if (property == QLatin1String("font-weight")) {
                if (value == QLatin1String("bold") || value == QLatin1String("700"))
                    c.style.bold = true;
                else if (value == QLatin1String("normal") || value == QLatin1String("400"))
                    c.style.bold = false;
                else
                    ok = false;
            } else if (property == QLatin1String("text-align")) {
                // Centring is taken from the style. Left and right are accepted only beside an
                // align attribute, which is read further down and then decides.
                if (value == QLatin1String("center"))
                    c.style.alignment = Qt::AlignHCenter;
                else if (value == QLatin1String("left") || value == QLatin1String("right"))
                    cssAlignment = true;
                else
                    ok = false;
            } else if (property == QLatin1String("white-space")) {
                if (value == QLatin1String("nowrap"))
                    c.style.noWrap = true;
                else if (value == QLatin1String("normal"))
                    c.style.noWrap = false;
                else
                    ok = false;
            } else if (property == QLatin1String("vertical-align")) {
                // Joined with the old value, so that a good property cannot undo an earlier
                // refusal. Cell content is placed from the top of its row, hence no other value
                // fits.
                ok = ok && value == QLatin1String("top");
            } else if (property.startsWith(QLatin1String("padding-")) || property.startsWith(QLatin1String("margin-"))) {
                const bool padding = property.startsWith(QLatin1String("padding-"));
                const QString side = property.mid(property.indexOf(QLatin1Char('-')) + 1);
                const int index = side == QLatin1String("top") ? 0 : side == QLatin1String("right") ? 1 : side == QLatin1String("bottom") ? 2 : 3;
                double px = 0;
                // This also refuses `auto` and sizes in em. The number is stored even then, which
                // does no harm because the refused result is dropped as a whole.
                if (!pixels(value, px))
                    ok = false;
                (padding ? c.padding : c.margin)[index] = px;
            } else if (property.startsWith(QLatin1String("border-")) && property != QLatin1String("border-collapse")) {
                if (tag == QLatin1String("hr"))
                    continue; // QTextDocument draws a rule whatever its borders say
                double width = 0;
                // `border:1px solid #000` arrives here as four sides and is refused for its left
                // and right ones; the same edge given as border-top or border-bottom is kept.
                if (!edgeWidth(value, width))
                    ok = false;
                else if (property == QLatin1String("border-top"))
                    c.borderTop = width;
                else if (property == QLatin1String("border-bottom"))
                    c.borderBottom = width;
                else if (width > 0)
                    ok = false; // upright edges: the A4 grid, left to QTextDocument
            } else if (property == QLatin1String("border-collapse")) {
                // Other values leave it false, and table() then refuses the table.
                c.collapse = value == QLatin1String("collapse");
            } else if (property == QLatin1String("width")) {
                // Tables fill the page; a div's width is not honoured by QTextDocument either.
                if (tag == QLatin1String("table"))
                    ok = ok && value == QLatin1String("100%");
                else if (tag != QLatin1String("div") && !node.attributes.contains(QStringLiteral("width")))
                    ok = false;
            } else if (property == QLatin1String("max-width") || property == QLatin1String("height") || property == QLatin1String("max-height")
                       || property == QLatin1String("-webkit-print-color-adjust") || property == QLatin1String("print-color-adjust")) {
                // On other elements these are passed over without effect. On tables and cells they
                // could change the size of the grid, which layoutTable() works out from content,
                // padding and the width attributes.
                ok = ok && (tag != QLatin1String("td") && tag != QLatin1String("th") && tag != QLatin1String("table"));
            } else if (property == QLatin1String("background") || property == QLatin1String("background-color")) {
                // No background is painted, so only the white of the page itself may be asked for,
                // and only in the spelling `#fff`.
                ok = ok && (tag == QLatin1String("html") || tag == QLatin1String("body")) && value.toLower() == QLatin1String("#fff");
            } else if (property == QLatin1String("color")) {
                // Text is painted with a black pen, and the formats of Style carry no colour.
                ok = ok && (value == QLatin1String("#000") || value == QLatin1String("#000000"));
            } else {
                // An unknown property refuses the document. So does the "style" entry that
                // PrintStyleSheet::declarations() leaves for a style attribute it could not read.
                ok = false;
            }
        }
        // Margins are used for rules alone, so a box or cell that has one cannot be placed
        // correctly.
        if (block && (c.margin[0] != 0 || c.margin[1] != 0 || c.margin[2] != 0 || c.margin[3] != 0))
            ok = false;
        const QString align = node.attribute(QStringLiteral("align"));
        // The attribute overrides both the inherited alignment and a centring from the style.
        // AlignAbsolute keeps left and right as they are in right-to-left text, where they would
        // otherwise be swapped.
        if (align == QLatin1String("center"))
            c.style.alignment = Qt::AlignHCenter;
        else if (align == QLatin1String("left"))
            c.style.alignment = Qt::AlignLeft | Qt::AlignAbsolute;
        else if (align == QLatin1String("right"))
            c.style.alignment = Qt::AlignRight | Qt::AlignAbsolute;
        else if (!align.isEmpty() || cssAlignment)
            ok = false;
        return c;
    }

    // Ends the open block and hands it to add(); without an open block it does nothing. It reads
    // alignment, direction and wrapping from flow.style, so it has to run before that style is
    // replaced.
    void flush(Flow &flow)
    {
        if (!flow.open)
            return;
        flow.open = false;
        while (flow.text.endsWith(QLatin1Char(' ')))
            flow.text.chop(1);
        Block block;
        block.layout = makeLayout(flow.text, flow.style);
        // The last run may have covered the space just removed. For "a" followed by a bold " ",
        // the text shrinks to one character and the second run from length 1 to 0.
        for (QTextLayout::FormatRange &range : flow.formats)
            range.length = std::min(range.length, int(flow.text.size()) - range.start);
        block.layout->setFormats(flow.formats);
        flow.text.clear();
        flow.formats.clear();
        add(flow, std::move(block));
    }

    std::unique_ptr<QTextLayout> makeLayout(const QString &text, const Style &style)
    {
        auto layout = std::make_unique<QTextLayout>(text);
        // An empty block takes its line height from its own font; otherwise the runs carry
        // the fonts and the layout keeps the document's default, as in QTextDocument.
        layout->setFont(text.isEmpty() ? style.font() : QGuiApplication::font());
        layout->setTextOption(textlayout::blockOption(text, style.direction, style.alignment,
                                                      style.noWrap ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere));
        // Keeps the shaped text after endLayout(), which would otherwise discard most of it; cell
        // blocks are laid out twice and then drawn.
        layout->setCacheEnabled(true);
        return layout;
    }

    void add(Flow &flow, Block &&block)
    {
        if (flow.blocks) {
            flow.blocks->push_back(std::move(block));
            return;
        }
        Item item;
        item.block = std::make_unique<Block>(std::move(block));
        flow.items->push_back(std::move(item));
    }

    // Collapses whitespace as HTML does, across node boundaries too. Runs inside the text become
    // one space, and one is kept at either end where the source had some, so that "Total <b>5</b>"
    // keeps its gap. `style` is that of the innermost element and gives the run its font, while
    // flow.style belongs to the whole block.
    void text(const QString &raw, const Style &style, Flow &flow)
    {
        QString text = raw.simplified();
        if (raw.size() && raw.front().isSpace() && !text.isEmpty())
            text.prepend(QLatin1Char(' '));
        if (raw.size() && raw.back().isSpace() && !text.isEmpty())
            text.append(QLatin1Char(' '));
        if (text.isEmpty() && !raw.isEmpty())
            text = QStringLiteral(" ");
        // Spaces at the start of a block are dropped, and text that is nothing but spaces opens
        // none. The indentation between two tags therefore leaves no empty line.
        if (!flow.open) {
            while (text.startsWith(QLatin1Char(' ')))
                text.remove(0, 1);
            if (text.isEmpty())
                return;
            flow.open = true;
        } else if (flow.text.endsWith(QLatin1Char(' ')) && text.startsWith(QLatin1Char(' '))) {
            text.remove(0, 1);
        }
        if (text.isEmpty())
            return;
        // Without a size and a family from the document the text would be measured in a font the
        // layout has not been told about.
        if (style.pixelSize <= 0 || style.families.isEmpty())
            ok = false;
        QTextLayout::FormatRange range;
        range.start = int(flow.text.size());
        range.length = int(text.size());
        range.format = style.format();
        // A run that continues the one before it in the same format is joined to it, so formats
        // cover the text without gaps and with no needless splits.
        if (!flow.formats.isEmpty() && flow.formats.constLast().format == range.format
            && flow.formats.constLast().start + flow.formats.constLast().length == range.start)
            flow.formats.last().length += range.length;
        else
            flow.formats.append(range);
        flow.text += text;
    }

    // The content of a block element: its own flow of blocks.
    void blockContent(const MarkupNode &node, const Computed &computed, Flow &flow)
    {
        // Text of the surrounding box that came before this element is a block of its own and must
        // be closed under the old style. In `<div>a<div>b</div>c</div>` this gives three blocks,
        // and restoring the saved style at the end gives `c` the style of the outer box again.
        flush(flow);
        const Style saved = flow.style;
        flow.style = computed.style;
        const size_t before = flow.blocks ? flow.blocks->size() : flow.items->size();
        children(node, computed.style, flow);
        flush(flow);
        const size_t after = flow.blocks ? flow.blocks->size() : flow.items->size();
        // An empty box would be an empty block of QTextDocument's own; left to it.
        if (after == before)
            ok = false;
        flow.style = saved;
    }

    void children(const MarkupNode &node, const Style &style, Flow &flow)
    {
        for (const auto &child : node.children) {
            if (!ok)
                return;
            if (child->isText())
                text(child->text, style, flow);
            else
                element(*child, style, flow);
        }
    }

    void element(const MarkupNode &node, const Style &parent, Flow &flow)
    {
        const QString &tag = node.tag;
        // Left before compute() is called, so that declarations on these elements cannot refuse
        // the document.
        if (tag == QLatin1String("head") || tag == QLatin1String("meta") || tag == QLatin1String("title") || tag == QLatin1String("style"))
            return;
        const Computed computed = compute(node, parent);
        if (!ok)
            return;
        if (tag == QLatin1String("html") || tag == QLatin1String("body")) {
            flow.style = computed.style;
            children(node, computed.style, flow);
        } else if (tag == QLatin1String("div")) {
            blockContent(node, computed, flow);
        } else if (tag == QLatin1String("b") || tag == QLatin1String("strong")) {
            if (!flow.open)
                flow.style = parent; // the block takes the style of the box it sits in
            children(node, computed.style, flow);
        } else if (tag == QLatin1String("hr")) {
            flush(flow);
            Block rule;
            // A rule is a block with an empty layout: the line height of the default font gives it
            // its height, and draw() puts the line in the middle of it.
            rule.rule = true;
            rule.marginTop = computed.margin[0];
            rule.marginBottom = computed.margin[2];
            rule.layout = std::make_unique<QTextLayout>(QString());
            rule.layout->setFont(QGuiApplication::font());
            add(flow, std::move(rule));
        } else if (tag == QLatin1String("img")) {
            image(node, flow);
        } else if (tag == QLatin1String("table")) {
            flush(flow);
            if (flow.blocks)
                ok = false; // nested tables
            else
                table(node, computed, flow);
        } else {
            ok = false; // images, line breaks, table parts out of place
        }
    }

    // An image alone in its box (the shop's logo): a line as high as the image, the image
    // aligned on it. Sized as QTextDocument sizes it: the given height and width, a missing
    // one in the image's proportions.
    void image(const MarkupNode &node, Flow &flow)
    {
        // The block made here has no text layout. layoutTable() reads the layout of every cell
        // block without testing for one, so an image must not get into a cell; next to text it
        // would need a place within a line.
        if (flow.open || flow.blocks || node.parent->children.size() != 1) {
            ok = false;
            return;
        }
        const QImage picture = PrintTextDocument::allowedResource(QTextDocument::ImageResource, QUrl(node.attribute(QStringLiteral("src")))).value<QImage>();
        if (picture.isNull()) {
            ok = false;
            return;
        }
        bool widthOk = true;
        bool heightOk = true;
        const bool hasWidth = node.attributes.contains(QStringLiteral("width"));
        const bool hasHeight = node.attributes.contains(QStringLiteral("height"));
        int width = hasWidth ? node.attribute(QStringLiteral("width")).toInt(&widthOk) : 0;
        int height = hasHeight ? node.attribute(QStringLiteral("height")).toInt(&heightOk) : 0;
        // A size such as "50%" fails to parse as a whole number and is refused here.
        if (!widthOk || !heightOk || width < 0 || height < 0) {
            ok = false;
            return;
        }
        const QSizeF natural = picture.deviceIndependentSize();
        // For a picture of 200 by 100, a height of 50 alone gives a width of 50 * 2 = 100, and a
        // width of 80 alone gives a height of 40. With neither given, both sides take the natural
        // size.
        if (!hasWidth)
            width = hasHeight ? qRound(height * (natural.width() / natural.height())) : qRound(natural.width());
        if (!hasHeight)
            height = hasWidth ? qRound(width * (natural.height() / natural.width())) : qRound(natural.height());
        Block block;
        block.image = picture;
        block.imageSize = QSizeF(width, height);
        // An image has no text from which an automatic direction could be taken, so left to right
        // is assumed.
        Qt::LayoutDirection direction = flow.style.direction == Qt::LayoutDirectionAuto ? Qt::LeftToRight : flow.style.direction;
        block.imageAlignment = visualAlignment(direction, flow.style.alignment);
        add(flow, std::move(block));
    }

    void table(const MarkupNode &node, const Computed &computed, Flow &flow)
    {
        // layoutTable() knows collapsed edges, no spacing between cells and a table as wide as the
        // page. A table has to ask for all of that explicitly.
        if (!computed.collapse || node.attribute(QStringLiteral("cellspacing")) != QLatin1String("0")
            || node.attributes.contains(QStringLiteral("border")) || node.attribute(QStringLiteral("width")) != QLatin1String("100%")) {
            ok = false;
            return;
        }
        if (!flow.items->empty() && flow.items->back().table) {
            ok = false; // two tables in a row: QTextDocument puts a block of its own between them
            return;
        }
        double cellPadding = 0;
        if (node.attributes.contains(QStringLiteral("cellpadding")) && !pixels(node.attribute(QStringLiteral("cellpadding")) + QLatin1String("px"), cellPadding))
            ok = false;
        auto t = std::make_unique<Table>();
        // Rows are collected in source order, whether they stand directly in the table or in a
        // thead or tbody. Other children, a tfoot among them, refuse the table.
        std::vector<const MarkupNode *> rows;
        for (const auto &child : node.children) {
            if (child->tag == QLatin1String("tr")) {
                rows.push_back(child.get());
            } else if (child->tag == QLatin1String("thead") || child->tag == QLatin1String("tbody")) {
                for (const auto &row : child->children) {
                    if (row->tag != QLatin1String("tr"))
                        ok = false;
                    rows.push_back(row.get());
                }
            } else {
                ok = false;
            }
        }
        for (const MarkupNode *rowNode : rows) {
            const Computed rowStyle = compute(*rowNode, computed.style);
            std::vector<const MarkupNode *> cells;
            for (const auto &cell : rowNode->children) {
                if (cell->tag != QLatin1String("td") && cell->tag != QLatin1String("th")) {
                    ok = false;
                    return;
                }
                cells.push_back(cell.get());
            }
            // Columns run from the left whatever the direction: a right-to-left document
            // has its first column on the right.
            if (m_rightToLeft)
                std::reverse(cells.begin(), cells.end());
            int column = 0;
            for (const MarkupNode *cellNode : cells) {
                // The grid places a cell in exactly one row, so a cell reaching into the next one
                // has no place in it.
                if (cellNode->attributes.contains(QStringLiteral("rowspan"))) {
                    ok = false;
                    return;
                }
                // A header cell without an alignment of its own is centred by QTextDocument.
                if (cellNode->tag == QLatin1String("th") && !cellNode->attributes.contains(QStringLiteral("align"))) {
                    ok = false;
                    return;
                }
                const Computed cellStyle = compute(*cellNode, rowStyle.style);
                Cell cell;
                cell.row = t->rows;
                cell.column = column;
                bool spanOk = true;
                cell.span = cellNode->attributes.contains(QStringLiteral("colspan")) ? cellNode->attribute(QStringLiteral("colspan")).toInt(&spanOk) : 1;
                if (!spanOk || cell.span < 1) {
                    ok = false;
                    return;
                }
                // Decided side by side: with cellpadding 3 and a style of `padding-top:0`, the top
                // is 0 and the other three sides are 3.
                for (int side = 0; side < 4; ++side)
                    cell.padding[side] = cellStyle.padding[side] >= 0 ? cellStyle.padding[side] : cellPadding;
                cell.borderTop = cellStyle.borderTop;
                cell.borderBottom = cellStyle.borderBottom;
                // The first member of a constraint is its kind: 0 for none, 1 for pixels, 2 for a
                // percentage. "40%" is stored as {2, 40} and "60" as {1, 60}. When several rows
                // give the same column a width, the last one stands. A spanning cell's width is
                // left out, as it belongs to no single column.
                if (cell.span == 1 && cellNode->attributes.contains(QStringLiteral("width"))) {
                    const QString width = cellNode->attribute(QStringLiteral("width"));
                    bool numberOk = false;
                    const double value = (width.endsWith(QLatin1Char('%')) ? width.chopped(1) : width).toDouble(&numberOk);
                    if (!numberOk)
                        ok = false;
                    if (int(t->constraints.size()) <= column)
                        t->constraints.resize(column + 1, {0, 0.0});
                    t->constraints[column] = {width.endsWith(QLatin1Char('%')) ? 2 : 1, value};
                }
                // The cell collects its blocks through a flow of its own that points into `cell`.
                // It has to be flushed before the cell is moved into the table: the last text
                // would be lost otherwise, and the pointer is of no use afterwards.
                Flow cellFlow;
                cellFlow.blocks = &cell.blocks;
                cellFlow.style = cellStyle.style;
                children(*cellNode, cellStyle.style, cellFlow);
                flush(cellFlow);
                // An empty cell still gets one empty block, so that it takes up a line in its own
                // font.
                if (cell.blocks.empty()) {
                    Block empty;
                    empty.layout = makeLayout(QString(), cellStyle.style);
                    cell.blocks.push_back(std::move(empty));
                }
                column += cell.span;
                t->cells.push_back(std::move(cell));
                if (!ok)
                    return;
            }
            t->columns = std::max(t->columns, column);
            ++t->rows;
        }
        if (t->rows == 0 || t->columns == 0) {
            ok = false;
            return;
        }
        // Columns to the right of the last given width have no entry yet, while layoutTable()
        // reads one for each column.
        t->constraints.resize(t->columns, {0, 0.0});
        Item item;
        item.table = std::move(t);
        flow.items->push_back(std::move(item));
    }

private:
    const PrintStyleSheet &m_sheet;
    bool m_rightToLeft;
};

ReceiptLayout::~ReceiptLayout() = default;

// Breaks the block into lines of `width` and stacks them, which sets its height; its place on the
// page is left to the caller. It may be called again with another width, as beginLayout() starts
// the lines over.
void ReceiptLayout::layoutBlock(Block &block, double width)
{
    if (!block.layout) {
        block.height = block.imageSize.height();
        // Negative for an image wider than the page. A centred one then sticks out on both sides,
        // a right-aligned one on the left.
        const double free = width - block.imageSize.width();
        const double x = block.imageAlignment & Qt::AlignHCenter ? divide(free, 2) : block.imageAlignment & Qt::AlignRight ? free : 0;
        block.position.setX(x);
        return;
    }
    QTextLayout &layout = *block.layout;
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Has to be set before the height is read, which then includes the font's leading.
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    block.height = y;
}

// Works in four steps: measure the cells without a width limit, derive a minimum and a maximum for
// each column, share the table's width among the columns, and lay the cells out again at their
// final width to find the row heights. When the rows do not fill the grid it returns early with
// rowPositions empty, which create() takes as a refusal.
void ReceiptLayout::layoutTable(Table &t, double width)
{
    const int columns = t.columns;
    const int rows = t.rows;
    // Each cell by its grid place, and the collapsed width of every horizontal edge: the
    // wider of the cell's own edge and its neighbour's.
    std::vector<Cell *> grid(size_t(rows) * columns, nullptr);
    for (Cell &cell : t.cells) {
        // A spanning cell is entered under each column it covers, so that neighbours above and
        // below can be found from a column alone.
        for (int n = 0; n < cell.span && cell.column + n < columns; ++n)
            grid[size_t(cell.row) * columns + cell.column + n] = &cell;
    }
    for (Cell *cell : grid) {
        if (!cell)
            return; // a ragged table; create() checks the result
    }
    const auto at = [&](int row, int column) { return grid[size_t(row) * columns + column]; };
    // Looks at the neighbour over the cell's first column. An edge of 1 here against a bottom edge
    // of 2 above gives 2; in the first row the cell's own edge stands alone.
    const auto edgeAbove = [&](const Cell &cell) {
        const double own = cell.borderTop;
        return cell.row == 0 ? own : std::max(own, at(cell.row - 1, cell.column)->borderBottom);
    };
    const auto edgeBelow = [&](const Cell &cell) {
        const double own = cell.borderBottom;
        return cell.row == rows - 1 ? own : std::max(own, at(cell.row + 1, cell.column)->borderTop);
    };

    // First pass. With practically endless width a block does not wrap, so its maximum is the
    // width of its longest line, and its minimum is what it needs when wrapped as tightly as
    // allowed. The positions found here are thrown away.
    for (Cell &cell : t.cells) {
        cell.minimumWidth = 0;
        // Stays -1 when no block in the cell has any width, as in an empty cell.
        cell.maximumWidth = -1;
        for (Block &block : cell.blocks) {
            layoutBlock(block, UnboundedWidth);
            cell.minimumWidth = std::max(cell.minimumWidth, fixed(block.layout->minimumWidth()));
            const double maximum = fixed(block.layout->maximumWidth());
            if (maximum > 0)
                cell.maximumWidth = std::max(cell.maximumWidth, maximum);
        }
    }

    std::vector<double> minimum(columns, 1.0);
    std::vector<double> maximum(columns, -1.0);
    for (int i = 0; i < columns; ++i) {
        for (int row = 0; row < rows; ++row) {
            Cell &cell = *at(row, i);
            // The grid returns a spanning cell for each of its columns; it is counted once, at its
            // first.
            if (cell.column != i)
                continue;
            const double widthPadding = cell.padding[1] + cell.padding[3];
            double spread = cell.minimumWidth + widthPadding;
            // Shares the cell's need among its columns and passes on what is left. A cell of 100
            // over two columns, the first already at 70, is offered 50 there; the column stays at
            // 70, and the second gets the remaining 30.
            for (int n = 0; n < cell.span; ++n) {
                const int col = i + n;
                const double w = divide(spread, cell.span - n);
                minimum[col] = std::ceil(std::max(minimum[col], w));
                spread -= minimum[col];
                if (spread <= 0)
                    break;
            }
            // The maximum is shared out in the same way, but it starts from the larger of the
            // column's present maximum and this cell's, and no column ends below its minimum. A
            // column without measured content keeps -1.
            double maxW = maximum[i];
            if (cell.maximumWidth >= 0)
                maxW = maxW < 0 ? cell.maximumWidth + widthPadding : std::max(maxW, cell.maximumWidth + widthPadding);
            if (maxW < 0)
                continue;
            maxW = ceilFixed(maxW);
            spread = maxW;
            for (int n = 0; n < cell.span; ++n) {
                const int col = i + n;
                double w = divide(spread, cell.span - n);
                if (maximum[col] >= 0)
                    w = std::max(maximum[col], w);
                maximum[col] = std::max(minimum[col], w);
                spread -= maximum[col];
                if (spread <= 0)
                    break;
            }
        }
    }

    std::vector<double> widths(columns, 0.0);
    const double initialTotal = fixed(width);
    double remaining = initialTotal;
    double totalPercentage = 0;
    double totalMinimum = 0;
    int variableColumns = 0;
    for (int i = 0; i < columns; ++i) {
        const auto [type, value] = t.constraints[i];
        // Fixed columns take their width at once, though not less than their content needs, and
        // free columns start at their minimum. Percentages wait, because their sum is needed
        // first. `remaining` may fall below zero when the page is too narrow.
        if (type == 1) {
            minimum[i] = widths[i] = std::max(fixed(value), minimum[i]);
            remaining -= widths[i];
        } else if (type == 2) {
            totalPercentage += value;
        } else {
            ++variableColumns;
            widths[i] = minimum[i];
            remaining -= minimum[i];
        }
        totalMinimum += minimum[i];
    }
    if (totalPercentage > 0) {
        const double percentaged = fixed(initialTotal * totalPercentage / 100);
        double remainingMinimum = totalMinimum;
        for (int i = 0; i < columns; ++i) {
            // Now the sum of the minimums of the columns further right. The share is capped so
            // that they still fit: with 200 to give, columns of 80% and 60% and minimums of 10,
            // the first gets 160 and the second, instead of 120, the 40 that are left.
            remainingMinimum -= minimum[i];
            if (t.constraints[i].first != 2)
                continue;
            const double share = fixed(percentaged * t.constraints[i].second / totalPercentage);
            widths[i] = share >= minimum[i] ? std::max(minimum[i], std::min(share, remaining - remainingMinimum)) : minimum[i];
            remaining -= widths[i];
        }
    }
    if (variableColumns > 0 && remaining > 0) {
        // Free columns with a known maximum grow towards it first, those without one wait for the
        // rest.
        std::vector<int> bounded;
        for (int i = 0; i < columns; ++i) {
            if (t.constraints[i].first == 0 && maximum[i] >= 0)
                bounded.push_back(i);
        }
        double last = remaining;
        // Offers each column an equal part of what is left, up to its maximum. With 100 left, a
        // column that can take 20 more is offered 50 and takes 20; the next can take 200 and gets
        // the other 80. The rounds go on until nothing is left or a round changes nothing, which
        // also ends the loop when no column is bounded.
        while (remaining > 0) {
            for (size_t k = 0; k < bounded.size(); ++k) {
                const int col = bounded[k];
                const double w = std::min(maximum[col] - widths[col], divide(remaining, int(bounded.size() - k)));
                widths[col] += w;
                remaining -= w;
            }
            if (remaining == last)
                break;
            last = remaining;
        }
        // Space beyond the maximums is divided evenly among the free columns, including those
        // without a maximum, so that the table fills the page.
        if (remaining > 0) {
            const double each = divide(remaining, variableColumns);
            for (int i = 0; i < columns; ++i) {
                if (t.constraints[i].first == 0)
                    widths[i] += each;
            }
        }
    }
    // Whole pixels, the rounding error carried to the next column.
    double error = 0;
    // Two columns of 10.5 become 11 and 10: the first is rounded up by 0.5, and the second gives
    // that back before it is rounded.
    for (int i = 0; i < columns; ++i) {
        const double original = widths[i];
        widths[i] = roundFixed(widths[i] - error);
        error = widths[i] - original;
    }
    t.widths = widths;
    t.columnPositions.assign(columns, 0.0);
    for (int i = 1; i < columns; ++i)
        t.columnPositions[i] = t.columnPositions[i - 1] + widths[i - 1];

    double effectiveTop = 0;
    double effectiveBottom = 0;
    // The first and last rows need room for their outer edges, because draw() paints a top edge
    // above the row's position and the bottom edge of the last row against the table's height.
    for (int c = 0; c < columns; ++c) {
        effectiveTop = std::max(effectiveTop, edgeAbove(*at(0, c)));
        effectiveBottom = std::max(effectiveBottom, edgeBelow(*at(rows - 1, c)));
    }
    t.rowPositions.assign(rows, 0.0);
    std::vector<double> heights(rows, 0.0);
    for (int r = 0; r < rows; ++r) {
        // Needs the rounded height of the row before, so the rows have to be worked through in
        // order.
        t.rowPositions[r] = r == 0 ? effectiveTop : t.rowPositions[r - 1] + heights[r - 1];
        for (Cell &cell : t.cells) {
            if (cell.row != r)
                continue;
            // From the left side of the first column to the right side of the last, less the
            // padding at both ends. With columns of 100, 60 and 40, a cell over the last two has
            // 100 less its padding.
            const double cellWidth = t.columnPositions[cell.column + cell.span - 1] + widths[cell.column + cell.span - 1]
                                     - t.columnPositions[cell.column] - cell.padding[1] - cell.padding[3];
            cell.contentHeight = 0;
            for (Block &block : cell.blocks) {
                layoutBlock(block, cellWidth);
                block.position = QPointF(0, cell.contentHeight);
                cell.contentHeight += block.height;
            }
            // A collapsed edge is shared by the rows on both sides, so half of it counts here: 2px
            // of padding under a 1px edge gives 2.5.
            const double top = cell.padding[0] + edgeAbove(cell) / 2;
            const double bottom = cell.padding[2] + edgeBelow(cell) / 2;
            // Relative to the table, with the padding already included; draw() adds the table's
            // own position.
            cell.position = QPointF(t.columnPositions[cell.column] + cell.padding[3], t.rowPositions[r] + top);
            heights[r] = std::max(heights[r], cell.contentHeight + top + bottom);
        }
        heights[r] = roundFixed(heights[r]);
    }
    t.height = t.rowPositions[rows - 1] + heights[rows - 1] + effectiveBottom;
    // Stored for draw(), since the grid that the neighbours are looked up in does not outlive this
    // call.
    for (Cell &cell : t.cells) {
        cell.edgeTop = edgeAbove(cell);
        cell.edgeBottom = edgeBelow(cell);
    }
}

std::unique_ptr<ReceiptLayout> ReceiptLayout::create(const QString &html, double widthPx)
{
    // Written as a negation so that a NaN width is refused as well.
    if (!(widthPx > 0))
        return nullptr;
    MarkupReader::Result markup = MarkupReader::read(MarkupBounds::bounded(html));
    if (!markup.root)
        return nullptr;
    PrintStyleSheet sheet;
    if (!sheet.parse(markup.styleSheet))
        return nullptr;
    // Taken from the root element alone; it decides the order of the columns, while a dir
    // attribute further down changes the direction of its text.
    const bool rightToLeft = markup.root->attribute(QStringLiteral("dir")) == QLatin1String("rtl");
    auto result = std::unique_ptr<ReceiptLayout>(new ReceiptLayout);
    Builder builder(sheet, rightToLeft);
    Builder::Flow flow;
    flow.items = &result->m_items;
    builder.element(*markup.root, Style(), flow);
    // Text standing directly in the body has no closing box to flush it, so the last block may
    // still be open here.
    builder.flush(flow);
    if (!builder.ok || result->m_items.empty())
        return nullptr;

    result->m_width = widthPx;
    double y = 0;
    double lastMargin = 0;
    bool afterTable = false;
    for (Item &item : result->m_items) {
        if (item.table) {
            // A table starts where the block before it ends, margin or not.
            layoutTable(*item.table, widthPx);
            // Empty when the rows had different numbers of columns.
            if (item.table->rowPositions.empty())
                return nullptr;
            item.table->position = QPointF(0, y);
            y += item.table->height;
            lastMargin = 0;
            afterTable = true;
            continue;
        }
        Block &block = *item.block;
        // Only a rule follows a table in the program's documents; text right after one is
        // spaced by rules of QTextDocument's own that this layout does not repeat.
        if (afterTable && !block.rule)
            return nullptr;
        layoutBlock(block, widthPx);
        // Margins between two blocks overlap instead of adding up: 4 below one rule and 6 above
        // the next leave a gap of 6.
        y += afterTable ? block.marginTop : std::max(lastMargin, block.marginTop);
        // Only y is set, as layoutBlock() has already put the alignment of an image into x.
        block.position.setY(y);
        y += block.height;
        lastMargin = block.marginBottom;
        afterTable = false;
    }
    // The bottom margin of the last block is not part of the height.
    result->m_height = y;
    return result;
}

void ReceiptLayout::draw(QPainter &painter) const
{
    painter.save();
    const QColor ruleColor = QPalette().color(QPalette::Dark);
    const auto drawBlock = [&painter, &ruleColor](const Block &block, const QPointF &origin) {
        const QPointF at = origin + block.position;
        if (!block.layout) {
            // As QTextDocument draws images: as a pixmap on the GUI thread, else as an image.
            if (QCoreApplication::instance() && QCoreApplication::instance()->thread() == QThread::currentThread()) {
                const QPixmap pixmap = QPixmap::fromImage(block.image);
                painter.drawPixmap(QRectF(at, block.imageSize), pixmap, QRectF(pixmap.rect()));
            } else {
                painter.drawImage(QRectF(at, block.imageSize), block.image, QRectF(block.image.rect()));
            }
            return;
        }
        // The rule runs across the whole box of its empty line, at half the line's height.
        if (block.rule) {
            const QRectF box = block.layout->boundingRect();
            painter.setPen(ruleColor);
            const double y = at.y() + box.top() + box.height() / 2;
            const double middle = at.x() + box.left() + box.width() / 2;
            painter.drawLine(QLineF(middle - box.width() / 2, y, middle + box.width() / 2, y));
            return;
        }
        // Set for each text block, since a rule drawn before it leaves its own colour in the pen.
        painter.setPen(Qt::black);
        recordedtext::draw(*block.layout, painter, at);
    };
    for (const Item &item : m_items) {
        if (item.block) {
            drawBlock(*item.block, QPointF());
            continue;
        }
        const Table &t = *item.table;
        const QPointF origin = t.position;
        // Contents first and edges after them, so that an edge lies on top where the two touch.
        for (const Cell &cell : t.cells) {
            for (const Block &block : cell.blocks)
                drawBlock(block, origin + cell.position);
        }
        // Each cell draws its own edges as bars ending at the row boundary, so an edge
        // between two rows is painted twice, as QTextDocument paints it.
        for (const Cell &cell : t.cells) {
            const double left = origin.x() + t.columnPositions[cell.column];
            const double right = origin.x() + t.columnPositions[cell.column + cell.span - 1] + t.widths[cell.column + cell.span - 1];
            const double top = origin.y() + t.rowPositions[cell.row];
            // The last row ends at the table's height, which includes the outer bottom edge. For
            // other rows the end is the start of the next: with a boundary at 40 and an edge of 2,
            // the upper cell's bottom bar and the lower cell's top bar both cover 38 to 40.
            const double bottom = origin.y() + (cell.row + 1 < t.rows ? t.rowPositions[cell.row + 1] : t.height);
            if (cell.edgeTop > 0)
                painter.fillRect(QRectF(left, top - cell.edgeTop, right - left, cell.edgeTop), Qt::black);
            if (cell.edgeBottom > 0)
                painter.fillRect(QRectF(left, bottom - cell.edgeBottom, right - left, cell.edgeBottom), Qt::black);
        }
    }
    painter.restore();
}
