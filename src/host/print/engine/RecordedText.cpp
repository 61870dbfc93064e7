#include "host/print/engine/RecordedText.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

namespace recordedtext {

bool recordsPicture(const QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

void draw(const QTextLayout &layout, QPainter &painter, const QPointF &position)
{
    if (!recordsPicture(painter)) {
        layout.draw(&painter, position);
        return;
    }
    for (const QGlyphRun &run : layout.glyphRuns())
        painter.drawGlyphRun(position, run);
}

void draw(const QTextLine &line, QPainter &painter, const QPointF &position)
{
    if (!recordsPicture(painter)) {
        line.draw(&painter, position);
        return;
    }
    for (const QGlyphRun &run : line.glyphRuns())
        painter.drawGlyphRun(position, run);
}

} // namespace recordedtext
