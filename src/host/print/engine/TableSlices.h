#pragma once

#include <QString>
#include <QStringList>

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

    // The slices of `html` (its embedded faces already left out); none when the document is
    // not one table of at least MinimumRows body rows whose cells hold no table.
    static std::optional<TableSlices> of(const QString &html);

    int rowCount() const { return int(m_rows.size()); }
    // The document of body rows [from, to).
    QString document(int from, int to) const;

private:
    QString m_before;     // up to the body rows, with what stands above the table
    QString m_tableStart; // the same without it: the body tag, the table's tag and head rows
    QStringList m_rows;
    QString m_after;      // from the end of the body rows to the end of the document
    QString m_close;      // the table and the document closed right after a run of rows
};
