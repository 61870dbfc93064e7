#pragma once

#include <QAbstractTextDocumentLayout>

class QPainter;
class QPointF;
class QTextDocument;
class QTextLayout;
class QTextLine;

// Text that the print preview shows as the paper has it. The preview records each page as a
// picture that keeps every run of text as its characters, and lays them out again, left to
// right, when it shows the page: a right-to-left run then loses the blank or the colon at its
// end to its other side ("تونة Lipton" shows as "Liptonتونة"). Onto such a recording the
// lines go as the glyphs this layout placed (the picture keeps their outlines); onto every
// other target (printer, PDF, image) as QTextLayout draws them.
namespace recordedtext {

// Whether `painter` records a picture (the print preview's pages, a QPicture).
bool recordsPicture(const QPainter &painter);

// `layout` (or one line of it) at `position`, in the painter's pen.
void draw(const QTextLayout &layout, QPainter &painter, const QPointF &position);
void draw(const QTextLine &line, QPainter &painter, const QPointF &position);
// The laid-out `document` as its layout draws it with `context`. Onto a recording, the layout
// draws everything but the text (its text selected in a clear colour), and each fragment's
// glyphs follow in the fragment's colour.
void draw(QTextDocument &document, QPainter &painter, const QAbstractTextDocumentLayout::PaintContext &context);

} // namespace recordedtext
