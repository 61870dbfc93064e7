#pragma once

#include <QList>
#include <QString>

#include <optional>

// A document whose length is one long table (a report's rows), cut so that any run of its
// body rows can be laid out as a document of its own: the first run after what stands above
// the table, the last one followed by what stands below it, every run under the table's own
// head rows. Laying a few pages out at a time keeps the work and the memory of a print in
// proportion to its rows, where one document of every row costs their square.
class TableSlices
{
public:
    // Documents with fewer body rows are laid out whole.
    static constexpr int MinimumRows = 150;

    // The slices of `html`, the embedded faces of its head left out; none when the document
    // is not one table of at least MinimumRows body rows whose cells hold no table.
    static std::optional<TableSlices> of(const QString &html);

    int rowCount() const { return int(m_rowStarts.size()) - 1; }
    // The document of body rows [from, to).
    QString document(int from, int to) const;
    // The markup of body row `index`, from its tag to its end tag.
    QStringView row(int index) const;

private:
    QString m_html;
    QString m_head;               // up to the body tag, without the embedded faces
    QList<qsizetype> m_rowStarts; // where each body row starts in the text, then where they end
    qsizetype m_bodyStart = 0;    // the end of the body tag
    qsizetype m_tableStart = 0;   // the table's tag
    qsizetype m_bodyEnd = 0;      // the body's end tag
};
