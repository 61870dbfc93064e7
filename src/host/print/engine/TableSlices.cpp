#include "host/print/engine/TableSlices.h"

#include <QRegularExpression>

std::optional<TableSlices> TableSlices::of(const QString &html)
{
    static const QRegularExpression bodyTag(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tbodyTag(QStringLiteral("<tbody\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableTag(QStringLiteral("<table\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rowTag(QStringLiteral("<tr\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch body = bodyTag.match(html);
    if (!body.hasMatch())
        return std::nullopt;
    const QRegularExpressionMatch tbody = tbodyTag.match(html, body.capturedEnd());
    if (!tbody.hasMatch())
        return std::nullopt;
    const qsizetype rowsStart = tbody.capturedEnd();
    const qsizetype rowsEnd = html.indexOf(QLatin1String("</tbody>"), rowsStart, Qt::CaseInsensitive);
    const qsizetype bodyEnd = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    if (rowsEnd < 0 || bodyEnd < rowsEnd)
        return std::nullopt;
    // The table that holds these rows: the last one opened before them, none nested in it.
    qsizetype tableStart = -1;
    for (auto tables = tableTag.globalMatch(QStringView(html).mid(body.capturedEnd(), rowsStart - body.capturedEnd())); tables.hasNext();)
        tableStart = body.capturedEnd() + tables.next().capturedStart();
    if (tableStart < 0 || html.indexOf(QLatin1String("</table"), tableStart, Qt::CaseInsensitive) < rowsEnd ||
        tableTag.match(QStringView(html).mid(rowsStart, rowsEnd - rowsStart)).hasMatch())
        return std::nullopt;

    TableSlices slices;
    // Each row runs from its tag to its end tag; only blanks stand between them.
    qsizetype at = rowsStart;
    while (at < rowsEnd) {
        const QRegularExpressionMatch open = rowTag.match(html, at, QRegularExpression::NormalMatch);
        const qsizetype next = open.hasMatch() && open.capturedStart() < rowsEnd ? open.capturedStart() : rowsEnd;
        if (!QStringView(html).mid(at, next - at).trimmed().isEmpty())
            return std::nullopt;
        if (next == rowsEnd)
            break;
        const qsizetype close = html.indexOf(QLatin1String("</tr>"), next, Qt::CaseInsensitive);
        if (close < 0 || close >= rowsEnd)
            return std::nullopt;
        slices.m_rows.append(html.mid(next, close + 5 - next));
        at = close + 5;
    }
    if (slices.m_rows.size() < MinimumRows)
        return std::nullopt;
    slices.m_before = html.left(rowsStart);
    slices.m_tableStart = html.left(body.capturedEnd()) + html.mid(tableStart, rowsStart - tableStart);
    slices.m_after = html.mid(rowsEnd);
    slices.m_close = QStringLiteral("</tbody></table>") + html.mid(bodyEnd);
    return slices;
}

QString TableSlices::document(int from, int to) const
{
    const QString &start = from == 0 ? m_before : m_tableStart;
    const QString &end = to >= m_rows.size() ? m_after : m_close;
    qsizetype size = start.size() + end.size();
    for (int i = from; i < to; ++i)
        size += m_rows.at(i).size();
    QString html;
    html.reserve(size);
    html += start;
    for (int i = from; i < to; ++i)
        html += m_rows.at(i);
    html += end;
    return html;
}
