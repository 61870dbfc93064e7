/*
 * Converts sheet rows into records for an entity's store, collecting failures, warnings and newly
 * created link rows beside them. A Conversion prepares the column names and link indexes once, is
 * given the headers, then takes rows one by one into a running result that take() hands over and
 * empties. convertSlice() keeps one Conversion alive between calls, whereas convert() uses a
 * temporary one for a whole table. Link rows are inserted into the database during conversion,
 * before any record reaches the store.
 */
#include "app/sheets/SheetImportConverter.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/sheets/SheetLinkIndex.h"
#include "app/sheets/SheetText.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace {

using Type = SheetColumn::Type;

// What is gathered while one row's cells are converted. `reason` keeps the first failure only, and
// the warnings are discarded if the row fails.
struct RowState
{
    int rowNumber = 0;
    bool failed = false;
    QString reason;
    QList<SheetRowWarning> warnings;
};

} // namespace

class SheetImportConverter::Conversion
{
public:
    // Keeps a reference to the entity, which must therefore outlive this object. Titles are
    // translated here, so a later change of language does not affect a conversion already begun.
    explicit Conversion(const SheetEntity &entity) : m_entity(entity)
    {
        for (const SheetColumn &column : entity.columns) {
            // The title in the language in use, then the column's own name ("Allow Stock",
            // whose English title is "Track Stock").
            QStringList names{SheetText::normalise(t(column.header))};
            if (!names.contains(SheetText::normalise(column.header)))
                names.append(SheetText::normalise(column.header));
            m_headers.append(names);
            m_fields.append(SheetText::normalise(column.field));
            // One index for each table, read from the database here. Columns linking to the same
            // table share it, so a name created through one is found through the other.
            if (column.type == Type::Link && !m_links.contains(column.linkTable))
                m_links.insert(column.linkTable, std::make_shared<SheetLinkIndex>(column.linkTable));
        }
    }

    // The sheet's headers, normalised once for all of its rows.
    void useHeaders(const QStringList &headers)
    {
        for (const QString &header : headers)
            m_normalised.insert(header, SheetText::normalise(header));
    }

    void row(const XlsxRecord &source)
    {
        // Cells are keyed again by normalised header, so that differences normalise() removes do
        // not matter. If two headers normalise alike, the one visited last replaces the other.
        QHash<QString, QVariant> cells;
        cells.reserve(source.values.size());
        for (auto it = source.values.cbegin(); it != source.values.cend(); ++it) {
            const auto known = m_normalised.constFind(it.key());
            cells.insert(known != m_normalised.cend() ? *known : SheetText::normalise(it.key()), it.value());
        }
        RowState state;
        state.rowNumber = source.rowNumber;
        QVariantMap record;
        for (qsizetype i = 0; i < m_entity.columns.size(); ++i) {
            const SheetColumn &column = m_entity.columns.at(i);
            auto cell = cells.constEnd();
            // The first name present wins: translated title, then the column's own title, then the
            // field name. A cell found this way ends the search even if it is empty.
            for (const QString &name : m_headers.at(i)) {
                cell = cells.constFind(name);
                if (cell != cells.constEnd())
                    break;
            }
            if (cell == cells.constEnd())
                cell = cells.constFind(m_fields.at(i));
            // A column absent from the sheet is treated like an empty cell and so receives its
            // default; a product sheet without "Allow Stock" gives 1.
            const QString text = cell == cells.constEnd() ? QString() : SheetText::cellText(*cell);
            const QVariant value = convertCell(column, text, state);
            // Checked after conversion, so a name made only of blanks, which becomes null, fails
            // too. The loop goes on after a failure, but linkCell() then creates nothing more.
            // Links of earlier columns remain: a bad cost price comes after Brand, so a brand
            // created for that row stays.
            if (column.required && !state.failed && (value.isNull() || value.toString().isEmpty())) {
                state.failed = true;
                state.reason = t(QStringLiteral("validate.required"), {{"field", t(column.header)}});
            }
            record.insert(column.field, value);
        }
        if (state.failed) {
            m_result.issues.append({state.rowNumber, state.reason});
            return;
        }
        record.insert(QStringLiteral("__rowNumber"), state.rowNumber);
        m_result.records.append(std::move(record));
        m_result.warnings.append(state.warnings);
    }

    // Leaves an empty result for the next slice, while the link indexes and normalised headers
    // carry over.
    SheetConversion take() { return std::exchange(m_result, {}); }

private:
    QVariant convertCell(const SheetColumn &column, const QString &text, RowState &state)
    {
        switch (column.type) {
        case Type::Link:
            return linkCell(column, text.trimmed(), state);
        case Type::Number:
            if (text.trimmed().isEmpty())
                return column.defaultValue.isValid() ? column.defaultValue : QVariant(0);
            return numberCell(column, text, state);
        case Type::Bool:
            if (text.isEmpty())
                return column.defaultValue.isValid() ? column.defaultValue : QVariant(1);
            return SheetText::isTruthy(text) ? 1 : 0;
        case Type::Text:
            break;
        }
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
    }

    // A number cell passes its column's figure rule; one that does not fails the row with the
    // column's message instead of being read as 0.
    static QVariant numberCell(const SheetColumn &column, const QString &text, RowState &state)
    {
        // NaN marks text that could not be read. A fallback of 0 would look like a real figure and
        // could pass the rule.
        const double value = SheetText::number(text, std::numeric_limits<double>::quiet_NaN());
        const QString title = t(column.header);
        QString problem = column.figure.problem(title, value);
        if (std::isnan(value)) {
            // Not read: the words of the rule say whether it is no number or one too large.
            const QString typed = column.figure.problem(title, QVariant(text));
            if (!typed.isEmpty())
                problem = typed;
        }
        // Negative zero compares equal to 0, so it is returned as plain 0.0.
        if (problem.isEmpty())
            return value == 0 ? 0.0 : value;
        if (!state.failed) {
            state.failed = true;
            state.reason = problem;
        }
        return {};
    }

    // Gives the id to store, or a null value when the cell is empty or its link is neither found
    // nor created. With numericRate, "15 %" matches the pattern, is read as 15 and is looked up by
    // rate; "VAT 15%" does not match and goes by name.
    QVariant linkCell(const SheetColumn &column, const QString &text, RowState &state)
    {
        if (text.isEmpty())
            return {};
        static const QRegularExpression rateText(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*%?$"));
        SheetLinkIndex &index = *m_links.value(column.linkTable);
        // Once the row has failed, names are still looked up but not created, so a row that will
        // be dropped adds no further lookup rows.
        const bool mayCreate = column.createIfMissing && !state.failed;
        std::optional<qint64> id;
        const QRegularExpressionMatch rate = column.numericRate ? rateText.match(text) : QRegularExpressionMatch();
        if (rate.hasMatch()) {
            const double value = rate.captured(1).toDouble();
            id = index.byRate(value);
            if (!id && mayCreate) {
                const QString name = num::shortest(value) + QLatin1Char('%');
                // No row has this rate, but one may already bear the name, such as "15%"; it is
                // reused so that no second row of that name is created.
                id = index.byName(name);
                if (!id) {
                    id = index.create(name, value);
                    m_result.created.append({column.linkTable, name});
                }
            }
        } else {
            id = index.byName(text);
            if (!id && mayCreate) {
                id = index.create(text);
                m_result.created.append({column.linkTable, text});
            }
        }
        if (id)
            return *id;
        // The row is kept with the link empty. If creation was barred because the row had already
        // failed, row() drops this warning along with it.
        state.warnings.append({state.rowNumber, t(QStringLiteral("\"{value}\" for {field} was not found and left empty"),
                                                  {{"value", text}, {"field", t(column.header)}})});
        return {};
    }

    const SheetEntity &m_entity;
    QList<QStringList> m_headers; // the names each column answers to, in order
    QStringList m_fields;
    QHash<QString, std::shared_ptr<SheetLinkIndex>> m_links;
    QHash<QString, QString> m_normalised;
    SheetConversion m_result;
};

SheetImportConverter::SheetImportConverter(const SheetEntity &entity, const QStringList &headers)
    : m_conversion(std::make_unique<Conversion>(entity))
{
    m_conversion->useHeaders(headers);
}

// Defined here because unique_ptr needs the complete Conversion type to delete it, and the header
// only declares that type.
SheetImportConverter::~SheetImportConverter() = default;

SheetConversion SheetImportConverter::convertSlice(const QList<XlsxRecord> &records)
{
    for (const XlsxRecord &record : records)
        m_conversion->row(record);
    return m_conversion->take();
}

SheetConversion SheetImportConverter::convert(const SheetEntity &entity, const XlsxTable &table, const Progress &progress)
{
    Conversion conversion(entity);
    conversion.useHeaders(table.headers);
    const int total = int(table.records.size());
    for (int i = 0; i < total; ++i) {
        conversion.row(table.records.at(i));
        // Reports after each 256 rows and after the last: 600 rows give 256, 512 and 600. An empty
        // table gives no report.
        if (progress && (i % 256 == 255 || i + 1 == total))
            progress(i + 1, total);
    }
    return conversion.take();
}

// The returned function owns its copy of the names, so it does not depend on the entity
// afterwards. It must accept the names row() looks for, or the reader would leave out a column
// that the conversion could use.
std::function<bool(const QString &)> SheetImportConverter::knownHeaders(const SheetEntity &entity)
{
    // The names Conversion matches a column by: its title in the language in use, its own
    // title and its field name, all normalised.
    QSet<QString> names;
    for (const SheetColumn &column : entity.columns) {
        names.insert(SheetText::normalise(t(column.header)));
        names.insert(SheetText::normalise(column.header));
        names.insert(SheetText::normalise(column.field));
    }
    return [names](const QString &header) { return names.contains(SheetText::normalise(header)); };
}
