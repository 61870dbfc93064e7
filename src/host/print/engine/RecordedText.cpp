/*
 * Draws laid-out text in one of two ways, chosen on each call by the type of the painter's paint
 * engine. For a picture, the glyph runs of the layout, line or document are drawn one by one;
 * otherwise Qt's own draw call does the work. The three overloads ask the same question first, and
 * nothing is kept between calls.
 */
#include "host/print/engine/RecordedText.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace recordedtext {

bool recordsPicture(const QPainter &painter)
{
    // A painter that is not active has no engine and counts as not recording.
    const QPaintEngine *engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

void draw(const QTextLayout &layout, QPainter &painter, const QPointF &position)
{
    if (!recordsPicture(painter)) {
        layout.draw(&painter, position);
        return;
    }
    // As QTextLayout::draw, from the layout's own position; the runs are placed from its origin.
    for (const QGlyphRun &run : layout.glyphRuns())
        painter.drawGlyphRun(position + layout.position(), run);
}

void draw(const QTextLine &line, QPainter &painter, const QPointF &position)
{
    if (!recordsPicture(painter)) {
        line.draw(&painter, position);
        return;
    }
    // Unlike the overload for a whole layout, this adds no layout position, so `position` must
    // already include it.
    for (const QGlyphRun &run : line.glyphRuns())
        painter.drawGlyphRun(position, run);
}

void draw(QTextDocument &document, QPainter &painter, const QAbstractTextDocumentLayout::PaintContext &context)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    if (!recordsPicture(painter)) {
        layout->draw(&painter, context);
        return;
    }
    QAbstractTextDocumentLayout::PaintContext withoutText = context;
    QAbstractTextDocumentLayout::Selection everything;
    everything.cursor = QTextCursor(&document);
    everything.cursor.select(QTextCursor::Document);
    everything.format.setForeground(Qt::transparent);
    withoutText.selections.append(everything);
    layout->draw(&painter, withoutText);

    painter.save();
    const QColor text = context.palette.color(QPalette::Text);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (!block.isVisible() || !lines || lines->lineCount() == 0)
            continue;
        const QRectF box = layout->blockBoundingRect(block);
        // A null clip means the whole document is wanted, so no block is skipped.
        if (!context.clip.isNull() && !box.intersects(context.clip))
            continue;
        // The block's box starts at its layout's position in the page: the origin of its runs.
        const QPointF origin = box.topLeft();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Images and other objects were already painted by the layout in the pass above.
            if (!fragment.isValid() || format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
                continue;
            const QBrush foreground = format.foreground();
            painter.setPen(QPen(foreground.style() == Qt::NoBrush ? QBrush(text) : foreground, 0));
            // Fragment positions count from the start of the document, but glyphRuns wants them
            // from the start of the block: a fragment at 46 in a block at 40 is asked for from 6.
            for (const QGlyphRun &run : lines->glyphRuns(fragment.position() - block.position(), fragment.length()))
                painter.drawGlyphRun(origin, run);
        }
    }
    painter.restore();
}

} // namespace recordedtext
