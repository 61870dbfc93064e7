#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

struct MarkupNode;
class PrintStyleSheet;
class QPainter;

// A fast layout of the documents that the program itself writes (receipts, shift reports,
// kitchen tickets): blocks of text, rules, images on lines of their own and borderless or row-ruled tables of a collapsed
// border model, laid out with QTextLayout exactly as QTextDocument lays out the same HTML
// (same fonts, line heights, column widths and rounding), without building a rich-text
// document. `create` gives nothing for a document outside that subset; the caller then
// uses QTextDocument.
class ReceiptLayout
{
public:
    static std::unique_ptr<ReceiptLayout> create(const QString &html, double widthPx);

    double width() const { return m_width; }
    double height() const { return m_height; }
    // Paints at the painter's origin, in CSS pixels.
    void draw(QPainter &painter) const;

    ~ReceiptLayout();

private:
    struct Style;
    struct Block
    {
        std::unique_ptr<QTextLayout> layout;
        bool rule = false;
        QImage image; // a block that holds only an image
        QSizeF imageSize;
        Qt::Alignment imageAlignment;
        double marginTop = 0;
        double marginBottom = 0;
        double height = 0;
        QPointF position;
    };
    struct Cell
    {
        int row = 0;
        int column = 0;
        int span = 1;
        std::vector<Block> blocks;
        double padding[4] = {0, 0, 0, 0}; // top, right, bottom, left
        double borderTop = 0;
        double borderBottom = 0;
        double edgeTop = 0;    // collapsed with the neighbour's
        double edgeBottom = 0;
        double contentHeight = 0;
        double minimumWidth = 0;
        double maximumWidth = -1; // none
        QPointF position;         // of the content, in the table
    };
    struct Table
    {
        std::vector<Cell> cells;
        int rows = 0;
        int columns = 0;
        std::vector<std::pair<int, double>> constraints; // 0 variable, 1 fixed px, 2 percent
        std::vector<double> columnPositions;
        std::vector<double> widths;
        std::vector<double> rowPositions;
        double height = 0;
        QPointF position;
    };
    struct Item
    {
        std::unique_ptr<Block> block;
        std::unique_ptr<Table> table;
    };

    class Builder;

    static void layoutBlock(Block &block, double width);
    static void layoutTable(Table &table, double width);

    std::vector<Item> m_items;
    double m_width = 0;
    double m_height = 0;
};
