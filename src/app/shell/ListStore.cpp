/*
 * Builds the queries of a list page from its options and keeps the loaded rows in step with its
 * writes. On paging, the right is checked first; then baseQuery, applyScope, applyFilters and
 * applyOrder shape one query in that order, and its result replaces the rows and the total. Reads
 * name the table with its alias, while inserts, updates and deletes use the bare table name.
 * Setting the keyword, a filter or the page number changes state but loads nothing: the new rows
 * come with the next paginate.
 */
#include "app/shell/ListStore.h"

#include "app/rules/Formatting.h"
#include "app/rules/StoredText.h"
#include "app/shell/StoreRights.h"

#include "app/core/Clock.h"

#include <QDate>

namespace {

const QString kIsActive = QStringLiteral("is_active");
const QString kDateRange = QStringLiteral("date_range");

QString alias(const QString &table)
{
    // "products as p" -> "p"; "products" -> "".
    const QStringList words = table.simplified().split(QLatin1Char(' '));
    // The middle word must be "as": "products p" has two words and gives no alias, so its columns
    // stay without a prefix.
    return words.size() == 3 && words.at(1).compare(QLatin1String("as"), Qt::CaseInsensitive) == 0 ? words.at(2)
                                                                                                  : QString();
}

} // namespace

ListStore::ListStore(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    // Both common filters start as null entries, so setting one of them to null on a fresh store
    // counts as no change and sends no signal.
    m_filters.insert(kIsActive, QVariant());
    m_filters.insert(kDateRange, QVariant());
}

void ListStore::setSearch(const QString &search)
{
    // QString treats null and empty as equal, so the extra null test is what lets a switch between
    // "no keyword" and an empty one through.
    if (search == m_search && search.isNull() == m_search.isNull())
        return;
    m_search = search;
    emit searchChanged();
}

void ListStore::setFilter(const QString &name, const QVariant &value)
{
    const QVariant old = m_filters.value(name);
    // A missing name also reads as null, so contains is needed for a first null on a new filter to
    // be stored and signalled.
    if (m_filters.contains(name) && old == value && old.isNull() == value.isNull())
        return;
    m_filters.insert(name, value);
    emit filtersChanged();
}

void ListStore::resetTableData()
{
    m_page = 1;
    m_first = 0;
    m_perPage = 10;
}

void ListStore::resetFilters()
{
    resetFiltersExcept({});
}

void ListStore::resetFiltersExcept(const QStringList &kept)
{
    m_search = QString();
    bool changed = false;
    for (auto it = m_filters.begin(); it != m_filters.end(); ++it) {
        if (!it.value().isNull() && !kept.contains(it.key())) {
            it.value() = QVariant();
            changed = true;
        }
    }
    // One signal covers the whole reset, and none is sent when the filters to clear were null
    // already.
    if (changed)
        emit filtersChanged();
}

QString ListStore::writeTable() const
{
    return m_options.table.simplified().section(QLatin1Char(' '), 0, 0);
}

QString ListStore::column(const QString &name) const
{
    const QString prefix = alias(m_options.table);
    // With "products as p", "name" becomes "p.name", while a name that already has a dot, such as
    // "c.name", stays as given.
    return prefix.isEmpty() || name.contains(QLatin1Char('.')) ? name : prefix + QLatin1Char('.') + name;
}

QueryBuilder ListStore::baseQuery() const
{
    const QString prefix = alias(m_options.table);
    QueryBuilder query = QueryBuilder::table(m_options.table);
    // Selecting "p.*" keeps the columns of joined tables out of the row, where a second "id" could
    // be taken for the row's own.
    if (!prefix.isEmpty())
        query.select(prefix + QStringLiteral(".*"));
    return query;
}

void ListStore::applySearch(QueryBuilder &query, const QString &keyword) const
{
    // The group puts the ORs in parentheses. Without it, AND would bind tighter and a row matching
    // the second search column would get past the scope conditions set before.
    query.group([&](QueryBuilder &group) {
        // The group joins the conditions before it by its first condition's type.
        bool firstColumn = true;
        for (const QString &name : m_options.searchColumns) {
            if (firstColumn)
                group.like(column(name), keyword);
            else
                group.orLike(column(name), keyword);
            firstColumn = false;
        }
    });
}

void ListStore::applyFilters(QueryBuilder &query) const
{
    const QString keyword = m_search.trimmed();
    if (!keyword.isEmpty() && !m_options.searchColumns.isEmpty())
        applySearch(query, keyword);
    const QVariant active = m_filters.value(kIsActive);
    // The filter is compared as text, so 1 and "1" both work; other values, such as a bool true
    // whose text is "true", add no condition.
    if (!active.isNull() && (active.toString() == QLatin1String("1") || active.toString() == QLatin1String("0")))
        query.where(column(m_options.activeColumn), active.toInt());
    if (const auto range = dateRangeFilter(m_filters.value(kDateRange).toList())) {
        query.where(column(m_options.dateColumn), QStringLiteral(">="), range->from);
        query.where(column(m_options.dateColumn), QStringLiteral("<="), range->to);
    }
}

void ListStore::applyOrder(QueryBuilder &query) const
{
    query.orderByDesc(column(m_options.idColumn));
}

void ListStore::paginate()
{
    if (!m_options.listRight.isEmpty())
        StoreRights::require(m_options.listRight);
    loadPage();
}

void ListStore::loadPage()
{
    QueryBuilder query = baseQuery();
    applyScope(query);
    applyFilters(query);
    applyOrder(query);
    // The members are assigned after this call returns, so an exception from it leaves both the
    // old rows and the old total.
    SqlPage page = query.paginate(m_perPage, m_page);
    m_data = std::move(page.rows);
    m_total = page.total;
    emit dataChanged();
}

SqlRecord ListStore::toRecord(const CheckedMap &form, bool creating) const
{
    Q_UNUSED(creating);
    SqlRecord record;
    for (auto it = form.values().cbegin(); it != form.values().cend(); ++it) {
        // The id is not written: an update finds its row by it, and an insert takes the new one
        // from the database.
        if (it.key() != m_options.idColumn)
            record.append({it.key(), it.value()});
    }
    return record;
}

qint64 ListStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    const QString now = stamp::nowLocal();
    const auto requireNameFits = [this](const SqlRecord &record) {
        for (const auto &[name, value] : record)
            if (name == m_options.nameColumn)
                storedtext::requireFits(storedtext::columnTitle(name), value);
    };
    // An id that is given but null counts as a new record and goes on to the insert.
    if (id && !id->isNull()) {
        SqlRecord record = toRecord(form, false);
        requireNameFits(record);
        record.append({QStringLiteral("updated_at"), now});
        storedtext::translatingDuplicates(
            [&] { return QueryBuilder::table(writeTable()).where(m_options.idColumn, *id).update(record); });
        replaceCachedRow(*id);
        return id->toLongLong();
    }
    SqlRecord record = toRecord(form, true);
    requireNameFits(record);
    record.append({QStringLiteral("created_at"), now});
    record.append({QStringLiteral("updated_at"), now});
    const qint64 newId =
        storedtext::translatingDuplicates([&] { return QueryBuilder::table(writeTable()).insert(record); }).lastInsertId;
    // The new row is read back through baseQuery so that it has the same columns as the paged
    // rows. It goes first, which fits the default order of descending ids.
    QueryBuilder read = baseQuery();
    const SqlRows rows = read.where(column(m_options.idColumn), newId).get();
    if (!rows.isEmpty())
        m_data.prepend(rows.first());
    ++m_tableKey;
    emit dataChanged();
    emit tableKeyChanged(m_tableKey);
    return newId;
}

void ListStore::bumpTableKey()
{
    ++m_tableKey;
    emit dataChanged();
    emit tableKeyChanged(m_tableKey);
}

void ListStore::replaceCachedRow(const QVariant &id)
{
    QueryBuilder read = baseQuery();
    const SqlRows rows = read.where(column(m_options.idColumn), id).get();
    for (SqlRow &row : m_data) {
        // Ids are compared as integers, so the text "7" matches the number 7. When the row cannot
        // be read back, the cached one stays.
        if (row.value(m_options.idColumn).toLongLong() == id.toLongLong() && !rows.isEmpty())
            row = rows.first();
    }
    emit dataChanged();
}

void ListStore::destroy(const QVariant &id)
{
    QueryBuilder::table(writeTable()).where(m_options.idColumn, id).destroy();
    forgetRow(id);
}

void ListStore::forgetRow(const QVariant &id)
{
    m_data.erase(std::remove_if(m_data.begin(), m_data.end(),
                                [&](const SqlRow &row) {
                                    return row.value(m_options.idColumn).toLongLong() == id.toLongLong();
                                }),
                 m_data.end());
    // An unknown total stays unknown, and a total of 0 does not turn negative.
    if (m_total && *m_total > 0)
        m_total = *m_total - 1;
    ++m_tableKey;
    emit dataChanged();
    emit tableKeyChanged(m_tableKey);
}

bool ListStore::isUnique(const QString &field, const QVariant &value, const QString &idField,
                         const QVariant &idValue) const
{
    // The aliased table name is used here so that the prefixed names from column() and the scope
    // conditions resolve.
    QueryBuilder query = QueryBuilder::table(m_options.table);
    applyScope(query);
    query.where(column(field), value);
    // Leaves out the record being edited, which would otherwise clash with itself: saving row 7
    // under its old name asks for other rows with "id != 7".
    if (!idField.isEmpty() && !idValue.isNull() && idValue.isValid())
        query.where(column(idField), QStringLiteral("!="), idValue);
    return !query.exists();
}

SqlRows ListStore::listActive() const
{
    QueryBuilder query = baseQuery();
    applyScope(query);
    query.where(column(m_options.activeColumn), 1).orderByAsc(column(m_options.nameColumn));
    return query.get();
}
