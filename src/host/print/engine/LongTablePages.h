#pragma once

#include "host/print/engine/TableSlices.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QTextOption>

#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;
class QTextLayout;

// The long table of a report painted row by row with QTextLayout, without a rich-text
// document of its rows: a year's report is hundreds of thousands of cells, and QTextDocument
// costs milliseconds a row. What stands around the rows (the shop's head, the table's head
// rows, the totals row and the foot) is laid out once by QTextDocument and painted from that
// layout; the rows take their fonts, alignment, direction, padding, borders and column
// places from the same layout of the first rows, and are cut into pages by the rules
// QTextDocument applies to a table (a line that would cross the page's foot goes to the next
// page under the repeated head rows; a row whose every first line does goes there whole, the
// row above it drawn down to the foot). `of` gives nothing for a table whose body rows are
// not plain text cells of the kinds its first rows show, or whose first rows this layout
// does not lay out as QTextDocument does: the caller then prints it a few pages at a time.
class LongTablePages
{
public:
    static std::optional<LongTablePages> of(const TableSlices &slices, bool rightToLeft, double widthPx, double heightPx);

    // Paints every page onto a device whose painter is not yet begun; false when the device
    // could not be painted on.
    bool paint(QPagedPaintDevice &device) const;

    LongTablePages(LongTablePages &&) noexcept;
    ~LongTablePages();

private:
    LongTablePages() = default;

    struct CellLook
    {
        QFont font;
        QColor color;
        Qt::Alignment alignment;            // as the block format has it (logical)
        Qt::LayoutDirection direction;      // LayoutDirectionAuto: from the text
        bool noWrap = false;
        double x = 0;      // the content's left edge
        double width = 0;  // the content's width
        double left = 0;   // the cell's box
        double right = 0;
        double padTop = 0; // padding and half the collapsed edge
        double padBottom = 0;
        QBrush background;
        double edge = 0; // the width of the cell's collapsed edges
        QBrush edgeBrush;
    };
    struct RowLook
    {
        std::vector<CellLook> cells; // in visual order, left to right
    };
    struct PlacedRow;
    class Painting;

    // The look of the body row of `signature`, -1 for none.
    int lookOf(const QString &signature) const { return m_signatures.value(signature, -1); }
    // Lays `texts` (visual order) out as a row starting at `top`, cut into pages `pageHeight`
    // high; true when every cell's first line went to the next page.
    bool place(const RowLook &look, const QStringList &texts, double top, double pageHeight, double padBottom, PlacedRow &row) const;
    // Where the row after one ending at `bottom` starts, on pages `pageHeight` high.
    double rowStart(double bottom, double pageHeight) const;

    TableSlices m_slices;
    bool m_rightToLeft = false;
    double m_width = 0;
    double m_pageHeight = 0;
    std::shared_ptr<QTextDocument> m_head; // the document over its first rows, laid out endless
    std::shared_ptr<QTextDocument> m_tail; // the table from its last row on, laid out endless
    std::vector<RowLook> m_looks;
    QHash<QString, int> m_signatures;
    double m_tableTop = 0;     // where the table's head rows start
    double m_headHeight = 0;   // the head rows' height
    double m_lastPadBottom = 0; // the last row's bottom padding, collapsed with the totals' edge
    double m_tailTop = 0;      // in the tail's layout: where the totals row starts
    double m_tailTableEnd = 0; // where the table ends
    double m_tailEnd = 0;      // where the document ends
    double m_tailPadTop = 0;   // the totals row's top padding and its first line's height
    double m_tailPadBottom = 0;
    double m_tailLine = 0;
    double m_tailEdge = 0;
};
