/*
 * Cuts an HTML report at the body rows of its one long table and rebuilds a document from a run of
 * them. of() finds the body, the table and the rows by text search and gives up at the first thing
 * that does not fit. document() and row() then take parts of m_html at the recorded positions,
 * which refer to the full text and not to the shortened m_head.
 */
#include "host/print/engine/TableSlices.h"

#include "host/print/engine/DocumentRenderer.h"

#include <QRegularExpression>

std::optional<TableSlices> TableSlices::of(const QString &html)
{
    static const QRegularExpression bodyTag(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tbodyTag(QStringLiteral("<tbody\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableTag(QStringLiteral("<table\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch body = bodyTag.match(html);
    if (!body.hasMatch())
        return std::nullopt;
    const QRegularExpressionMatch tbody = tbodyTag.match(html, body.capturedEnd());
    if (!tbody.hasMatch())
        return std::nullopt;
    const qsizetype rowsStart = tbody.capturedEnd();
    const qsizetype rowsEnd = html.indexOf(QLatin1String("</tbody>"), rowsStart, Qt::CaseInsensitive);
    const qsizetype bodyEnd = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    // A missing end tag gives -1, which these two tests refuse as well.
    if (rowsEnd < 0 || bodyEnd < rowsEnd)
        return std::nullopt;
    // The table that holds these rows: the last one opened before them, none nested in it.
    qsizetype tableStart = -1;
    // Matches count from the start of the view, so the end of the body tag is added to get a
    // position in html.
    for (auto tables = tableTag.globalMatch(QStringView(html).mid(body.capturedEnd(), rowsStart - body.capturedEnd())); tables.hasNext();)
        tableStart = body.capturedEnd() + tables.next().capturedStart();
    if (tableStart < 0 || html.indexOf(QLatin1String("</table"), tableStart, Qt::CaseInsensitive) < rowsEnd ||
        tableTag.match(QStringView(html).mid(rowsStart, rowsEnd - rowsStart)).hasMatch())
        return std::nullopt;

    TableSlices slices;
    // Each row runs from its tag to its end tag; only blanks stand between them. (Read
    // without a regular expression: each match would check the whole text again.)
    const QStringView text(html);
    qsizetype at = rowsStart;
    for (;;) {
        while (at < rowsEnd && text.at(at).isSpace())
            ++at;
        if (at == rowsEnd)
            break;
        // The character after "<tr" tells a row from a longer tag name such as "<track".
        if (!text.mid(at, 3).startsWith(QLatin1String("<tr"), Qt::CaseInsensitive) || at + 3 >= rowsEnd ||
            !(text.at(at + 3).isSpace() || text.at(at + 3) == QLatin1Char('>')))
            return std::nullopt;
        const qsizetype close = html.indexOf(QLatin1String("</tr>"), at, Qt::CaseInsensitive);
        if (close < 0 || close >= rowsEnd)
            return std::nullopt;
        slices.m_rowStarts.append(at);
        // Steps over the five characters of the end tag: found at 1040, the scan goes on at 1045.
        at = close + 5;
    }
    if (slices.m_rowStarts.size() < MinimumRows)
        return std::nullopt;
    // The extra entry lets document() end a run at entry `to` even after the last row; 150 rows
    // make 151 entries, and rowCount() takes the one off.
    slices.m_rowStarts.append(rowsEnd);
    slices.m_html = html;
    slices.m_bodyStart = body.capturedEnd();
    slices.m_head = DocumentRenderer::withoutFontFaces(html.left(body.capturedEnd()));
    slices.m_tableStart = tableStart;
    slices.m_bodyEnd = bodyEnd;
    return slices;
}

QString TableSlices::document(int from, int to) const
{
    const QStringView text(m_html);
    const QLatin1String close("</tbody></table>");
    const qsizetype rowsFrom = m_rowStarts.at(from);
    const qsizetype rowsTo = m_rowStarts.at(to);
    QString html;
    html.reserve(m_head.size() + (m_rowStarts.first() - m_bodyStart) + (rowsTo - rowsFrom) + (m_html.size() - m_rowStarts.last()) +
                 close.size());
    html += m_head;
    // Of 400 rows, document(0, 150) opens with all that stands above the table, while
    // document(150, 400) starts at the table's tag and repeats its head rows.
    if (from == 0)
        html += text.mid(m_bodyStart, rowsFrom - m_bodyStart);
    else
        html += text.mid(m_tableStart, m_rowStarts.first() - m_tableStart);
    html += text.mid(rowsFrom, rowsTo - rowsFrom);
    // The text from the last entry on already holds the table's own end tags; an earlier run needs
    // them added.
    if (to == rowCount()) {
        html += text.mid(rowsTo);
    } else {
        html += close;
        html += text.mid(m_bodyEnd);
    }
    return html;
}

QStringView TableSlices::row(int index) const
{
    const qsizetype start = m_rowStarts.at(index);
    // The end tag exists for an index below rowCount(), since of() found one for each row. The
    // view points into m_html and must not outlive this object.
    const qsizetype end = m_html.indexOf(QLatin1String("</tr>"), start, Qt::CaseInsensitive) + 5;
    return QStringView(m_html).mid(start, end - start);
}
