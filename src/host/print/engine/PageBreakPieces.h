#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A document whose body its writer has already cut into pages with forced page breaks (the
// catalogue's pages of columns, its card grids), taken apart at those breaks: each piece a
// document of its own that starts a page, as it does after the break. Laid out and painted
// one piece at a time, a print of a thousand pages needs a page's work and memory at a time
// instead of one document that every page walks again.
class PageBreakPieces
{
public:
    // The pieces of `html` (the embedded faces of its head left out) at its body's top-level
    // elements that break the page after (`page-break-after:always`) or before
    // (`page-break-before:always`) them; none for a document without such a break.
    static std::optional<PageBreakPieces> of(const QString &html);

    int count() const { return int(m_pieces.size()); }
    // Piece `index` as a document, its break left out: the piece itself is the new page.
    QString document(int index) const;

private:
    QString m_html;
    QString m_head; // up to the body tag, without the embedded faces
    qsizetype m_bodyStart = 0;
    qsizetype m_bodyEnd = 0;
    QList<std::pair<qsizetype, qsizetype>> m_pieces;    // start and end in the text
    QList<std::pair<qsizetype, qsizetype>> m_breakTags; // the top-level tags that break the page
};
