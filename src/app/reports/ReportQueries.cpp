/*
 * Builds the pieces of SQL that report queries are put together from, and sorts, merges and sums
 * rows once they are read. dateClause, searchClause and branchClause return text that begins with
 * AND, or nothing, along with the values for its question marks in the same order; a caller has to
 * append both in step behind an existing WHERE. Column names and aliases go into the text itself,
 * while the filters' days, search text and branch are bound in those clauses. onHandSql and
 * stockValueSql read the subquery that ledgerJoin names "own", so they work only in a query that
 * has that join.
 */
#include "app/reports/ReportQueries.h"

#include "app/core/Numbers.h"
#include "app/core/SearchText.h"
#include "app/catalog/StockQuantities.h"
#include "app/data/SqlNames.h"
#include "app/data/DbDriver.h"
#include "app/data/ProductDaySummary.h"
#include "app/data/QueryBuilder.h"

#include <QCollator>
#include <QDate>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The stored type decides, not the content: the text "12" is not a number here, nor is a null or a
// boolean. Sorting and summing both rely on this test.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The text with its combining marks removed, so "é" sorts with "e".
QString withoutMarks(const QString &text)
{
    // Decomposing turns "é" into an "e" followed by a separate accent character, which the loop
    // can then drop.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

const QCollator &collator()
{
    // The collator is built once for each thread and reused, since a sort asks for it in many
    // comparisons and reports may be read on workers.
    thread_local const QCollator instance = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return instance;
}

// Natural order: runs of digits compare by their value, the text between them by the
// collator, so "Table 2" comes before "table 10" (the collator's own numeric mode needs ICU,
// which not every Qt build has).
int naturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a.at(i).isDigit();
        const bool digitB = b.at(j).isDigit();
        // Each side is cut into the longest run of digits or of other characters from its current
        // position, and the two runs are compared as a pair before moving on.
        qsizetype endA = i, endB = j;
        while (endA < a.size() && a.at(endA).isDigit() == digitA)
            ++endA;
        while (endB < b.size() && b.at(endB).isDigit() == digitB)
            ++endB;
        const QStringView runA = QStringView(a).sliced(i, endA - i);
        const QStringView runB = QStringView(b).sliced(j, endB - j);
        int order = 0;
        if (digitA && digitB) {
            qsizetype zerosA = 0, zerosB = 0;
            // Leading zeros are skipped but the last digit is kept, so "000" still has a "0" to
            // compare and "007" equals "7".
            while (zerosA + 1 < runA.size() && runA.at(zerosA) == QLatin1Char('0'))
                ++zerosA;
            while (zerosB + 1 < runB.size() && runB.at(zerosB) == QLatin1Char('0'))
                ++zerosB;
            const QStringView valueA = runA.sliced(zerosA);
            const QStringView valueB = runB.sliced(zerosB);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare digit by digit. Nothing is converted, so long codes cannot overflow. For
            // "Table 2" and "table 10" the words tie, then one digit against two puts the 2 first.
            order = valueA.size() != valueB.size() ? (valueA.size() < valueB.size() ? -1 : 1) : valueA.compare(valueB);
        } else {
            order = collator().compare(runA, runB);
        }
        if (order != 0)
            return order < 0 ? -1 : 1;
        i = endA;
        j = endB;
    }
    // When all paired runs were equal, the text with something left over comes last: "Table"
    // stands before "Table 2".
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

} // namespace

ReportClause ReportQueries::dateClause(const QString &column, const ReportFilters &filters)
{
    ReportClause clause;
    if (filters.from.isValid()) {
        clause.sql += QStringLiteral(" AND %1 >= ?").arg(column);
        clause.values.append(filters.fromDay());
    }
    // The end day is included by asking for less than the day after it: an end of 2024-03-31
    // becomes < 2024-04-01, which keeps a sale stamped 2024-03-31 23:59. Each bound is added on
    // its own, so a range may be open at either side.
    if (filters.to.isValid()) {
        clause.sql += QStringLiteral(" AND %1 < ?").arg(column);
        clause.values.append(filters.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
    return clause;
}

ReportQueries::SummaryRead ReportQueries::productDays(const ReportFilters &filters, const QString &alias)
{
    // The alias becomes part of the SQL text and cannot be bound, so it has to pass as a plain
    // identifier first.
    sqlnames::requireIdentifier(alias);
    // daysTo counts the steps between the days, so 1 to 31 March is 30 and a single day is 0. A
    // range open at either side counts as the longest there is and takes the long-range form.
    const qint64 span = filters.from.isValid() && filters.to.isValid() ? filters.from.daysTo(filters.to)
                                                                       : std::numeric_limits<qint64>::max();
    SummaryRead read{QLatin1String(productdays::Table) + QLatin1Char(' ') + alias, alias + QStringLiteral(".day")};
    if (span <= SummaryByDayLimit)
        return read;
    if (dbDialect() == SqlDialect::Sqlite) {
        // SQLite reads a column under a unary plus without its index: the grouping by
        // product then takes the product index, whose order needs no sort.
        read.day.prepend(QLatin1Char('+'));
    } else {
        // A server takes the day's range of the primary key and groups a year of rows in a
        // temporary table, twice as slow as the product index read in order.
        read.table += QStringLiteral(" FORCE INDEX (idx_summary_product_days_product)");
    }
    return read;
}

ReportClause ReportQueries::searchClause(const QStringList &columns, const QString &text)
{
    ReportClause clause;
    const QString trimmed = text.trimmed();
    // Blank text or an empty column list adds no condition; without this the second case would
    // produce "AND ()".
    if (trimmed.isEmpty() || columns.isEmpty())
        return clause;
    // The lists' limits: past them SQLite fails on the pattern or a NUL ends it early.
    SearchText::check(trimmed);
    // MySQL reads a backslash inside a string literal as an escape itself, so it must receive two
    // to mean one, while SQLite takes the single one as it is.
    const QString escape = dbDialect() == SqlDialect::Mysql ? QStringLiteral(" ESCAPE '\\\\'") : QStringLiteral(" ESCAPE '\\'");
    const QString pattern = QueryBuilder::containsPattern(trimmed);
    QStringList parts;
    // The same pattern is bound once for each column, to match the number of question marks.
    for (const QString &column : columns) {
        parts.append(column + QStringLiteral(" LIKE ?") + escape);
        clause.values.append(pattern);
    }
    // The parentheses hold the alternatives together: AND binds tighter than OR, so without them a
    // match in the second column would ignore the conditions before it.
    clause.sql = QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return clause;
}

std::optional<qint64> ReportQueries::branchId(const ReportFilters &filters)
{
    // Zero and negative ids count as no branch, the same as an id that is not set.
    return filters.branchId && *filters.branchId > 0 ? filters.branchId : std::nullopt;
}

ReportClause ReportQueries::branchClause(const QString &column, std::optional<qint64> branch)
{
    // No branch means no condition, so the query covers all branches.
    if (!branch || *branch <= 0)
        return {};
    return {QStringLiteral(" AND %1 = ?").arg(column), {*branch}};
}

QVariant ReportQueries::stockBranch(const ReportFilters &filters)
{
    const std::optional<qint64> id = branchId(filters);
    // The stock helpers take a QVariant, in which the text "all" stands where there is no single
    // branch id.
    return id ? QVariant(*id) : QVariant(QStringLiteral("all"));
}

QString ReportQueries::orderBy(const ReportFilters &filters, const Whitelist &whitelist, const QString &defaultKey,
                               const QString &tieColumn)
{
    return order(filters, whitelist, defaultKey, tieColumn).sql();
}

ReportOrder ReportQueries::order(const ReportFilters &filters, const Whitelist &whitelist, const QString &defaultKey,
                                 const QString &tieColumn)
{
    const QString &sort = filters.sort;
    QString expression;
    QString fallback;
    // The requested sort is only compared with the list's keys, and the SQL that comes out is the
    // list's own. An unknown key falls back to the default, which must itself be in the list or
    // the expression stays empty.
    for (const auto &[key, sql] : whitelist) {
        if (key == sort)
            expression = sql;
        if (key == defaultKey)
            fallback = sql;
    }
    if (expression.isEmpty())
        expression = fallback;
    return {expression, tieColumn, filters.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")};
}

int ReportQueries::compareValues(const QVariant &a, const QVariant &b)
{
    // One number is enough to compare as numbers, the other side then counting as 0: a null stands
    // before 5 and after -5 in ascending order.
    if (isNumber(a) || isNumber(b)) {
        const double x = isNumber(a) ? a.toDouble() : 0;
        const double y = isNumber(b) ? b.toDouble() : 0;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return naturalCompare(withoutMarks(a.toString()), withoutMarks(b.toString()));
}

void ReportQueries::sortRows(ReportRows &rows, const ReportFilters &filters, const QStringList &allowed,
                             const QString &defaultKey)
{
    // A sort field outside the allowed list is ignored in favour of the default key.
    const QString key = allowed.contains(filters.sort) ? filters.sort : defaultKey;
    const bool ascending = filters.ascending;
    // Each row's key read once, a text's marks removed once, rather than in every comparison.
    struct Keyed
    {
        bool numeric;
        double number;
        QString text;
        qsizetype row;
    };
    std::vector<Keyed> keys;
    keys.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariant value = rows.at(i).value(key);
        const bool numeric = isNumber(value);
        // A value that is not a number carries 0.0, so the comparison below treats it next to a
        // number just as compareValues does.
        keys.push_back({numeric, numeric ? value.toDouble() : 0.0, numeric ? QString() : withoutMarks(value.toString()), i});
    }
    // Rows with equal keys keep the order they came in, in both directions, because descending
    // turns the test around instead of reversing a sorted list.
    std::stable_sort(keys.begin(), keys.end(), [ascending](const Keyed &x, const Keyed &y) {
        int order = 0;
        if (x.numeric || y.numeric)
            order = x.number < y.number ? -1 : x.number > y.number ? 1 : 0;
        else
            order = naturalCompare(x.text, y.text);
        return ascending ? order < 0 : order > 0;
    });
    // The rows are moved only after the sorting is done, since the keys refer to them by their old
    // positions. Each position occurs once, so no row is taken twice.
    ReportRows sorted;
    sorted.reserve(rows.size());
    for (const Keyed &keyed : keys)
        sorted.append(std::move(rows[keyed.row]));
    rows = std::move(sorted);
}

QString ReportQueries::saleLinkedReturns(const QString &alias)
{
    // The two forms are used differently: without an alias it is a bare condition to stand by
    // itself, with one it begins with AND and is appended to others.
    return alias.isEmpty() ? QStringLiteral("sale_id IS NOT NULL") : QStringLiteral(" AND %1.sale_id IS NOT NULL").arg(alias);
}

QString ReportQueries::ledgerJoin(const QVariant &branch, const QString &productAlias)
{
    sqlnames::requireIdentifier(productAlias);
    // The condition is placed behind "WHERE 1 = 1" because it is written to follow other
    // conditions. A product that came in as 10 at a cost of 2 and went out as 3 at the same cost
    // has a qty of 7 and a val of 14; a movement without a cost adds to qty but nothing to val.
    const QString condition = StockQuantities::stockBranchCondition(branch, QStringLiteral("sm"));
    const QString signedQty = StockQuantities::signedQuantity(QStringLiteral("sm"));
    // Grouped by product over the index that leads with it (or with the branch, then the
    // product), so the sums come in product order without a sort.
    return QStringLiteral(" LEFT JOIN (SELECT sm.product_id AS product_id, SUM(%1) AS qty, SUM((%1) * COALESCE(sm.unit_cost, "
                          "0)) AS val FROM stock_movements sm%2 GROUP BY sm.product_id) own ON own.product_id = %3.id")
        .arg(signedQty, condition.isEmpty() ? QString() : QStringLiteral(" WHERE 1 = 1") + condition,
             productAlias);
}

QString ReportQueries::onHandSql(const QVariant &branch, const QString &productAlias)
{
    sqlnames::requireIdentifier(productAlias);
    // Variation and combo products take their quantity from the stock helper's expression, the
    // others from the joined ledger sum. The left join gives null for a product without movements,
    // which becomes 0. The branch and alias must be those given to ledgerJoin, or the two halves
    // of the CASE would answer for different stock.
    return QStringLiteral("(CASE WHEN %1.product_type IN ('variation', 'combo') THEN %2 ELSE COALESCE(own.qty, 0) END)")
        .arg(productAlias, StockQuantities::stockQuantitySql(branch, {productAlias, {}}));
}

QString ReportQueries::stockValueSql(const QVariant &branch, const QString &productAlias)
{
    sqlnames::requireIdentifier(productAlias);
    // The same split as in onHandSql, with the ledger's value in place of its quantity, so both
    // figures rest on the same movements.
    return QStringLiteral("(CASE WHEN %1.product_type IN ('variation', 'combo') THEN %2 ELSE COALESCE(own.val, 0) END)")
        .arg(productAlias, StockQuantities::stockValueSql(branch, {productAlias, {}}));
}

ReportRows ReportQueries::mergeByDay(const QList<SqlRows> &parts, const std::function<ReportRow(const ReportRow &)> &mapper)
{
    // The map keeps its keys sorted, and days written as yyyy-MM-dd sort as dates, so the merged
    // rows come out oldest first whatever the order of the parts.
    QMap<QString, ReportRow> days;
    for (const SqlRows &part : parts) {
        for (const SqlRow &row : part) {
            const QString day = row.text(QStringLiteral("d"));
            ReportRow &merged = days[day];
            merged.insert(QStringLiteral("d"), day);
            // Columns are set, not added up: sales of 100 in one part and returns of 20 in another
            // become one row with both, but a name that occurs in two parts keeps the later value.
            // The parts therefore need distinct column names.
            for (const QString &column : row.columns())
                if (column != QLatin1String("d"))
                    merged.insert(column, num::fromValue(row.value(column)));
        }
    }
    ReportRows rows;
    rows.reserve(days.size());
    // Without a mapper the merged row is used as it is. A mapper must expect columns to be absent,
    // as a day found in only one part has just that part's columns.
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        rows.append(mapper ? mapper(it.value()) : it.value());
    return rows;
}

ReportAggregates ReportQueries::aggregateRows(const ReportRows &rows)
{
    ReportAggregates aggregates;
    aggregates.count = rows.size();
    // Each numeric value is summed under its field, whether or not the column shows a total;
    // describe picks the totalled ones later and rounds them. Text and nulls are passed over but
    // their rows still count.
    for (const ReportRow &row : rows)
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (isNumber(it.value()))
                aggregates.sums[it.key()] += it.value().toDouble();
    return aggregates;
}
