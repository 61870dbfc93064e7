/*
 * Backs the category printers page: the inherited list supplies the rows, and CategoryPrinterStore
 * does the writes. When the rows change, the names of their categories are read in one query into
 * a hash, from which the page then takes the text of a row. After a write the list is read again,
 * and a failure of that read is logged rather than passed on.
 */
#include "app/printing/CategoryPrinterListStore.h"

#include "app/printing/TicketRouting.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"

CategoryPrinterListStore::CategoryPrinterListStore(PageSession &session, QObject *parent)
    : ListStore({.table = QStringLiteral("category_printers"), .searchColumns = {QStringLiteral("printer_name")},
                 .nameColumn = QStringLiteral("printer_name"), .listRight = QStringLiteral("category_printers.list")},
                parent),
      m_session(session), m_links(session)
{
    // Qt runs directly connected slots in the order of their connection, so connecting here has
    // the names ready before listeners added later ask for them.
    connect(this, &ListStore::dataChanged, this, &CategoryPrinterListStore::refreshNames);
}

void CategoryPrinterListStore::applyScope(QueryBuilder &query) const
{
    // The branch is read at the time of the call, so the same store follows a change of the active
    // branch.
    query.where(QStringLiteral("branch_id"), m_session.branches().currentBranchId());
}

void CategoryPrinterListStore::refreshNames()
{
    // One read of the names for the whole page of rows.
    QVariantList ids;
    for (const SqlRow &row : data()) {
        for (double id : TicketRouting::parseCategoryIds(row.value(QStringLiteral("category_ids"))))
            ids.append(qint64(id));
    }
    // Cleared before the read, so that a failed or skipped query leaves no names from the previous
    // rows.
    m_names.clear();
    if (ids.isEmpty())
        return;
    // This runs as a slot, and an exception should not leave a slot through Qt's signal code. Rows
    // whose names are missing can still be shown.
    try {
        for (const SqlRow &category :
             QueryBuilder::table(QStringLiteral("categories")).select("id", "name").whereIn(QStringLiteral("id"), ids).get())
            m_names.insert(category.toInt("id"), category.text("name"));
    } catch (const std::exception &error) {
        qWarning("category names not read: %s", error.what());
    }
}

// Knows just the names gathered for the rows now loaded. Ids 4, 9 and 2 with no category 9 give
// the names of 4 and 2, in that order; a row with no known category gives an empty text.
QString CategoryPrinterListStore::categoryNames(const SqlRow &row) const
{
    QStringList names;
    for (double id : TicketRouting::parseCategoryIds(row.value(QStringLiteral("category_ids")))) {
        const auto found = m_names.constFind(qint64(id));
        if (found != m_names.constEnd())
            names.append(found.value());
    }
    return names.join(QStringLiteral("، "));
}

SqlRows CategoryPrinterListStore::activeCategories() const
{
    return QueryBuilder::table(QStringLiteral("categories"))
        .select("id", "name")
        .where(QStringLiteral("is_active"), 1)
        .orderByAsc(QStringLiteral("name"))
        .get();
}

qint64 CategoryPrinterListStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    CategoryPrinterStore::Form links;
    links.printerName = form.value(QStringLiteral("printer_name")).toString();
    for (const QVariant &category : form.value(QStringLiteral("category_ids")).toList())
        links.categoryIds.append(category.toDouble());
    // A form without is_active saves an active link.
    links.isActive = form.valueOr(QStringLiteral("is_active"), 1).toInt() != 0;
    // A missing id and a null id both mean a new row; any other value is the row to update.
    const qint64 saved = m_links.createOrUpdate(links, id && !id->isNull() ? std::optional<qint64>(id->toLongLong()) : std::nullopt);
    reloadQuietly();
    return saved;
}

void CategoryPrinterListStore::destroy(const QVariant &id)
{
    m_links.destroy(id.toLongLong());
    reloadQuietly();
}

// Called once the write has succeeded. Letting a reload error out would make a saved or deleted
// row look like a failed write, so it is logged, and the new table key is announced either way.
void CategoryPrinterListStore::reloadQuietly()
{
    try {
        paginate();
    } catch (const std::exception &error) {
        qWarning("category printers not reloaded: %s", error.what());
    }
    emit tableKeyChanged(tableKey());
}
