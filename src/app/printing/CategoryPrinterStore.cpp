/*
 * Keeps the links between categories and kitchen printers and turns their stored JSON id lists
 * into usable data. The management methods first check a right through one injected function, and
 * the branch comes from another, so the store can work with a page session or without one. Writes
 * validate, store and then emit `changed`; reads for the page add category names, while ticket
 * routing gets plain printer and id pairs. The category ids live in one text column, so questions
 * about single categories are answered by parsing rows in code, not in SQL.
 */
#include "app/printing/CategoryPrinterStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/data/QueuedConnection.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/rules/StoredText.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString Table = QStringLiteral("category_printers");

// Text in this fixed-width form sorts in time order.
QString now()
{
    return Clock::current().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Whole numbers are written without a fraction, so the ids 3 and 7 are stored as [3,7] although
// they are held as doubles.
QJsonArray idsJson(const QList<double> &ids)
{
    QJsonArray array;
    for (double id : ids)
        array.append(id);
    return array;
}

} // namespace

// The two functions hold a reference to the session, so the session has to outlive this store.
// They ask it at each call, which lets a new login or branch take effect at once.
CategoryPrinterStore::CategoryPrinterStore(PageSession &session, QObject *parent)
    : CategoryPrinterStore([&session](const QString &permission) { return session.auth().hasPermission(permission); },
                           [&session] { return session.branches().currentBranchId(); }, parent)
{
}

// The permission function may be left empty, which turns the check off. The branch function has to
// be set, since it is called without a test.
CategoryPrinterStore::CategoryPrinterStore(PermissionCheck hasPermission, BranchSource branch, QObject *parent)
    : QObject(parent), m_hasPermission(std::move(hasPermission)), m_branch(std::move(branch))
{
}

void CategoryPrinterStore::require(const char *permission) const
{
    if (m_hasPermission && !m_hasPermission(QString::fromLatin1(permission)))
        throw AppError(tr_key("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

// Replaces the stored id text by a parsed array and adds the names. An id whose category no longer
// exists stays in category_ids but adds no name, so the two can differ in length. It runs one
// category query for a row that has ids.
QJsonObject CategoryPrinterStore::withNames(const QJsonObject &row) const
{
    QJsonObject result = row;
    const QList<double> ids = TicketRouting::parseCategoryIds(row.value(QLatin1String("category_ids")).toString());
    result.insert(QStringLiteral("category_ids"), idsJson(ids));
    QStringList names;
    if (!ids.isEmpty()) {
        QVariantList values;
        for (double id : ids)
            values.append(id);
        const SqlRows categories = QueryBuilder::table(QStringLiteral("categories")).whereIn(QStringLiteral("id"), values).get();
        // In the order the row lists them.
        for (double id : ids) {
            for (const SqlRow &category : categories) {
                if (category.toDouble(QStringLiteral("id")) == id)
                    names.append(category.text(QStringLiteral("name")));
            }
        }
    }
    result.insert(QStringLiteral("category_names"), names.join(QStringLiteral("، ")));
    return result;
}

CategoryPrinterStore::Page CategoryPrinterStore::paginate(qint64 page, qint64 perPage, const QString &search,
                                                          std::optional<int> isActive) const
{
    // The category printers page; the till routes its tickets through listActive.
    require("category_printers.list");
    QueryBuilder query = QueryBuilder::table(Table);
    query.where(QStringLiteral("branch_id"), m_branch());
    if (!search.trimmed().isEmpty())
        query.like(QStringLiteral("printer_name"), search.trimmed());
    // Values other than 0 and 1 set no filter, so 2 lists active and inactive rows alike.
    if (isActive && (*isActive == 0 || *isActive == 1))
        query.where(QStringLiteral("is_active"), *isActive);
    query.orderByDesc(QStringLiteral("id"));
    // The query builder takes the page size first and the page number second, the reverse of this
    // method's own parameters.
    const SqlPage found = query.paginate(perPage, page);
    Page result;
    result.total = found.total;
    for (const SqlRow &row : found.rows)
        result.rows.append(withNames(row.toJson()));
    return result;
}

// Checks run in a fixed order: the right, the printer name, its length, then the categories.
// Nothing is written until they have all passed.
qint64 CategoryPrinterStore::createOrUpdate(const Form &form, std::optional<qint64> existingId)
{
    require(existingId ? "category_printers.edit" : "category_printers.create");
    // Trimmed before the test, so a name of spaces counts as missing, and the stored text matches
    // what isUnique compares.
    const QString printer = form.printerName.trimmed();
    if (printer.isEmpty())
        throw errorWithValues(tr_key("validate.required"),
                              {{QStringLiteral("field"), messageValue(tr_key("Printer Name"))}},
                              QStringLiteral("VALIDATION"));
    storedtext::requireFits(t(QStringLiteral("Printer Name")), printer);
    if (form.categoryIds.isEmpty())
        throw errorWithValues(tr_key("validate.required"),
                              {{QStringLiteral("field"), messageValue(tr_key("Categories"))}},
                              QStringLiteral("VALIDATION"));
    // Taken once, so a new row starts with equal created_at and updated_at.
    const QString stamp = now();
    // Holds the columns that an insert and an update share. The creation time and the branch are
    // added for an insert alone, so editing a link leaves both as they were.
    SqlRecord record{{QStringLiteral("printer_name"), printer},
                     {QStringLiteral("category_ids"), QString::fromUtf8(QJsonDocument(idsJson(form.categoryIds)).toJson(QJsonDocument::Compact))},
                     {QStringLiteral("is_active"), form.isActive ? 1 : 0},
                     {QStringLiteral("updated_at"), stamp}};
    // A printer the form's check missed is refused by the branch's unique index, in the
    // field's words.
    const qint64 id = storedtext::translatingDuplicates([&]() -> qint64 {
        if (existingId) {
            // The branch condition keeps an edit from reaching a row of another branch.
            QueryBuilder::table(Table).where(QStringLiteral("id"), *existingId).where(QStringLiteral("branch_id"), m_branch()).update(record);
            return *existingId;
        }
        record.append({QStringLiteral("created_at"), stamp});
        record.append({QStringLiteral("branch_id"), m_branch()});
        return QueryBuilder::table(Table).insert(record).lastInsertId;
    });
    // Reached after a successful write; a refused or failed one throws above and listeners hear
    // nothing.
    emit changed();
    return id;
}

void CategoryPrinterStore::destroy(qint64 id)
{
    require("category_printers.delete");
    // Deletes within the active branch; an id from another branch matches no row.
    QueryBuilder::table(Table).where(QStringLiteral("id"), id).where(QStringLiteral("branch_id"), m_branch()).destroy();
    emit changed();
}

// An unknown id gives an empty result, while a missing right throws.
std::optional<QJsonObject> CategoryPrinterStore::findById(qint64 id) const
{
    require("category_printers.view");
    const SqlRows rows = QueryBuilder::table(Table).where(QStringLiteral("id"), id).get();
    if (rows.isEmpty())
        return std::nullopt;
    return withNames(rows.first().toJson());
}

bool CategoryPrinterStore::isUnique(const QString &field, const QVariant &value, std::optional<qint64> ignoreId) const
{
    QueryBuilder query = QueryBuilder::table(Table);
    // Text is trimmed because names are stored trimmed: " Kitchen " has to be found as "Kitchen".
    // Other types are compared as given. The field goes in as a column name, so it has to be one
    // of the table's columns.
    query.where(QStringLiteral("branch_id"), m_branch()).where(field, value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed()) : value);
    // Without this, a row saved again under its own name would count as its own duplicate.
    if (ignoreId)
        query.where(QStringLiteral("id"), QStringLiteral("!="), *ignoreId);
    return !query.exists();
}

// Inactive links count as well, since no condition on is_active is set. A category used by several
// rows appears once in the set.
QSet<double> CategoryPrinterStore::usedCategoryIds(std::optional<qint64> editingId) const
{
    QueryBuilder query = QueryBuilder::table(Table);
    query.where(QStringLiteral("branch_id"), m_branch());
    if (editingId)
        query.where(QStringLiteral("id"), QStringLiteral("!="), *editingId);
    QSet<double> used;
    for (const SqlRow &row : query.get()) {
        for (double id : TicketRouting::parseCategoryIds(row.text(QStringLiteral("category_ids"))))
            used.insert(id);
    }
    return used;
}

// Checks no right, unlike the page's list, because the till needs the links to route its tickets.
QList<TicketRouting::Mapping> CategoryPrinterStore::listActive() const
{
    QList<TicketRouting::Mapping> mappings;
    const SqlRows rows =
        // In id order: where two rows share a category the later one wins, and without an
        // order SQLite walks the printer-name index instead.
        QueryBuilder::table(Table).where(QStringLiteral("branch_id"), m_branch()).where(QStringLiteral("is_active"), 1).orderByAsc().get();
    for (const SqlRow &row : rows)
        mappings.append({row.text(QStringLiteral("printer_name")), TicketRouting::parseCategoryIds(row.text(QStringLiteral("category_ids")))});
    return mappings;
}
