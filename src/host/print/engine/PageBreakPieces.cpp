/*
 * Cuts a document at the page breaks set on the direct children of its body, so that each piece
 * can be laid out as a document of its own. `of` scans the body's tags once, counting depth, and
 * records pieces and break-carrying tags as half-open offset ranges into the original text. It
 * gives nothing when the tags do not balance or fewer than two pieces result. `document` then
 * wraps one range in the shared head and the original text from `</body>` on.
 */
#include "host/print/engine/PageBreakPieces.h"

#include "host/print/engine/DocumentRenderer.h"

#include <QRegularExpression>

namespace {

// Both finds a break and removes it. The trailing semicolon belongs to the match, so
// `color:red;page-break-before:always;margin:0` becomes `color:red;margin:0`.
const QRegularExpression &breakRule()
{
    static const QRegularExpression rule(QStringLiteral("page-break-(before|after)\\s*:\\s*always\\s*;?"),
                                         QRegularExpression::CaseInsensitiveOption);
    return rule;
}

// These have no end tag; counted as open, they would keep the depth from returning to 0.
bool isVoid(QStringView name)
{
    for (const char *tag : {"br", "img", "hr", "meta", "link", "input", "col", "wbr"})
        if (name.compare(QLatin1String(tag), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

std::optional<PageBreakPieces> PageBreakPieces::of(const QString &html)
{
    if (!html.contains(QLatin1String("page-break-"), Qt::CaseInsensitive))
        return std::nullopt;
    static const QRegularExpression bodyTag(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyTag(QStringLiteral("<(/?)([a-zA-Z][a-zA-Z0-9]*)\\b[^>]*>"));
    const QRegularExpressionMatch body = bodyTag.match(html);
    if (!body.hasMatch())
        return std::nullopt;
    // A missing end tag gives -1, which the next test refuses as well.
    const qsizetype bodyEnd = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    if (bodyEnd < body.capturedEnd())
        return std::nullopt;

    PageBreakPieces pieces;
    qsizetype pieceStart = body.capturedEnd();
    int depth = 0;
    bool breakAfterOpen = false; // the top-level element now open breaks the page after it
    auto tags = anyTag.globalMatch(QStringView(html).mid(body.capturedEnd(), bodyEnd - body.capturedEnd()));
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        // Matches count from the start of the body's content, while the stored ranges count from
        // the start of `html`.
        const qsizetype start = body.capturedEnd() + tag.capturedStart();
        const qsizetype end = body.capturedEnd() + tag.capturedEnd();
        const bool closing = tag.capturedLength(1) > 0;
        const QStringView name = tag.capturedView(2);
        if (closing) {
            if (--depth < 0)
                return std::nullopt;
            // Back at depth 0, the element that asked for the break has just closed, so its end
            // tag is the last thing in the piece.
            if (depth == 0 && breakAfterOpen) {
                pieces.m_pieces.append({pieceStart, end});
                pieceStart = end;
                breakAfterOpen = false;
            }
            continue;
        }
        const bool selfClosing = isVoid(name) || tag.capturedView().endsWith(QLatin1String("/>"));
        // Breaks on nested elements neither cut nor enter `m_breakTags`; their tags are copied as
        // written.
        if (depth == 0) {
            const QRegularExpressionMatch rule = breakRule().match(tag.capturedView());
            if (rule.hasMatch()) {
                pieces.m_breakTags.append({start, end});
                const bool before = rule.capturedView(1).compare(QLatin1String("before"), Qt::CaseInsensitive) == 0;
                // With nothing but white space since the last cut no piece is made. An element
                // breaking after itself, followed by one breaking before itself, thus gives one
                // cut and no blank page.
                if (before && !QStringView(html).mid(pieceStart, start - pieceStart).trimmed().isEmpty()) {
                    pieces.m_pieces.append({pieceStart, start});
                    pieceStart = start;
                }
                if (!before) {
                    if (selfClosing) {
                        pieces.m_pieces.append({pieceStart, end});
                        pieceStart = end;
                    } else {
                        breakAfterOpen = true;
                    }
                }
            }
        }
        if (!selfClosing)
            ++depth;
    }
    if (depth != 0)
        return std::nullopt;
    if (!QStringView(html).mid(pieceStart, bodyEnd - pieceStart).trimmed().isEmpty())
        pieces.m_pieces.append({pieceStart, bodyEnd});
    // A single piece would be the whole document again.
    if (pieces.m_pieces.size() < 2)
        return std::nullopt;
    pieces.m_html = html;
    pieces.m_bodyStart = body.capturedEnd();
    pieces.m_head = DocumentRenderer::withoutFontFaces(html.left(body.capturedEnd()));
    pieces.m_bodyEnd = bodyEnd;
    return pieces;
}

// `index` counts from 0 and must be below the number of pieces.
QString PageBreakPieces::document(int index) const
{
    const auto [start, end] = m_pieces.at(index);
    const QStringView text(m_html);
    QString html;
    html.reserve(m_head.size() + (end - start) + (m_html.size() - m_bodyEnd));
    html += m_head;
    // The breaks are the pieces' edges now: the tags that carried them are copied without.
    qsizetype at = start;
    // The scan stored the tags in text order, which `at` relies on. Cuts fall on tag edges, so a
    // tag lies wholly inside a piece or outside it. For a piece 100–300 with a break tag at
    // 100–150, the cleaned tag comes first, then 150–300 unchanged.
    for (const auto &[tagStart, tagEnd] : m_breakTags) {
        if (tagEnd <= start || tagStart >= end)
            continue;
        html += text.mid(at, tagStart - at);
        html += text.mid(tagStart, tagEnd - tagStart).toString().remove(breakRule());
        at = tagEnd;
    }
    html += text.mid(at, end - at);
    html += text.mid(m_bodyEnd);
    return html;
}
