/*
 * Builds and runs the queries that find contacts by typed text, id or telephone number. The list
 * search and the look-ups by id share their column lists, while the two number look-ups read whole
 * rows. findContactByPhone compares digits only, with the separators removed inside the SQL,
 * whereas findByExactMobile compares the text as stored. No state is kept, so each call asks the
 * database again.
 */
#include "app/contacts/ContactSearch.h"

#include "app/data/QueryBuilder.h"

namespace {

const QStringList &summaryColumns()
{
    static const QStringList columns{"id", "name", "business_name", "mobile", "phone"};
    return columns;
}

QStringList pickerColumns(bool withPricing)
{
    // Works on a copy, so the shared summary list never gains is_wholesale.
    QStringList columns = summaryColumns();
    if (withPricing)
        columns << QStringLiteral("is_wholesale");
    return columns;
}

std::optional<SqlRow> firstOf(const SqlRows &rows)
{
    return rows.isEmpty() ? std::nullopt : std::optional<SqlRow>(rows.first());
}

// COALESCE(column, '') with "(", ")", "-", " ", "." and "+" removed, innermost first.
QString normalisedPhone(const QString &column)
{
    // Each pass wraps the expression so far in one more REPLACE, and COALESCE turns a null column
    // into an empty text first. A stored "+1 (20) 3-4" becomes "12034"; a character outside these
    // six stays and prevents a match.
    QString sql = QStringLiteral("COALESCE(%1, '')").arg(column);
    for (const char *separator : {"(", ")", "-", " ", ".", "+"})
        sql = QStringLiteral("REPLACE(%1, '%2', '')").arg(sql, QLatin1String(separator));
    return sql;
}

} // namespace

SqlRows ContactSearch::search(const QString &contactType, const QString &text, bool withPricing)
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("contacts"))
                             .select(pickerColumns(withPricing))
                             .where("is_active", 1)
                             .where("type", contactType);
    const QString keyword = text.trimmed();
    if (!keyword.isEmpty()) {
        // The group holds the four alternatives together, so the active and type conditions apply
        // to each of them.
        query.group([&](QueryBuilder &group) {
            group.like("name", keyword).orLike("business_name", keyword).orLike("mobile", keyword).orLike("phone", keyword);
        });
    }
    return query.orderByAsc("name").limit(PageSize).get();
}

std::optional<SqlRow> ContactSearch::findContactSummary(const QVariant &id)
{
    return firstOf(QueryBuilder::table(QStringLiteral("contacts")).select(summaryColumns()).where("id", id).first());
}

std::optional<SqlRow> ContactSearch::findCustomerWithPricing(const QVariant &id)
{
    // Looks up by id alone, as findContactSummary does, with is_wholesale as an extra column;
    // neither type nor active state is tested.
    return firstOf(
        QueryBuilder::table(QStringLiteral("contacts")).select(pickerColumns(true)).where("id", id).first());
}

QString ContactSearch::phoneDigits(const QString &phone)
{
    QString digits;
    // Compares with "0" to "9" instead of asking QChar::isDigit, which also accepts the digits of
    // other scripts.
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

std::optional<SqlRow> ContactSearch::findContactByPhone(const QString &contactType, const QString &phone)
{
    const QString digits = phoneDigits(phone);
    // Without this return the pattern would be a bare "%" and the empty text would equal every
    // blank stored number of the type.
    if (digits.isEmpty())
        return std::nullopt;
    // A stored number equal once separators are removed holds the digits in order, so a
    // LIKE of the digits with "%" between them comes first: it is cheap and leaves the six
    // nested REPLACEs to the few rows that may match (the panel asks on every keystroke).
    static const QString sql = QStringLiteral("SELECT * FROM contacts WHERE type = ? AND "
                                              "((mobile LIKE ? AND %1 = ?) OR (phone LIKE ? AND %2 = ?)) "
                                              "ORDER BY is_active DESC, id ASC LIMIT 1")
                                   .arg(normalisedPhone(QStringLiteral("mobile")), normalisedPhone(QStringLiteral("phone")));
    // The digits "123" give "%1%2%3%", which lets through "1-2 3" but also "19293"; the equality
    // on the stripped column then drops the second.
    QString inOrder = QStringLiteral("%");
    for (const QChar digit : digits)
        inOrder.append(digit).append(QLatin1Char('%'));
    // The values follow the order of the placeholders: the type, then pattern and digits for
    // mobile, then the same pair for phone.
    return firstOf(QueryBuilder::open()->select(sql, {contactType, inOrder, digits, inOrder, digits}));
}

std::optional<SqlRow> ContactSearch::findByExactMobile(const QString &contactType, const QString &mobile)
{
    const QString trimmed = mobile.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Compared as stored: a server's collation would also match a stored trailing blank.
    for (const SqlRow &row :
         QueryBuilder::table(QStringLiteral("contacts")).where("type", contactType).where("mobile", trimmed).orderByAsc("id").get())
        if (row.text(QStringLiteral("mobile")) == trimmed)
            return row;
    return std::nullopt;
}
