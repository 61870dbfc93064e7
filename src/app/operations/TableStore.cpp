/*
 * Supplies the table-specific parts of a generic list store: search by name, a status filter, the
 * stored record and the checks before saving. Each status, whether filtered, saved or toggled,
 * passes through normalStatus, so no other text gets into a query or the row. setStatus and
 * setTillStatus differ only in the right they require and share writeStatus.
 */
#include "app/operations/TableStore.h"

#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/data/TableStatus.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/rules/StoredText.h"
#include "app/shell/StoreRights.h"

#include <QJsonObject>

namespace {

ListStore::Options tableOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("tables.list");
    options.table = QStringLiteral("tables");
    options.searchColumns = {QStringLiteral("name")};
    return options;
}

} // namespace

TableStore::TableStore(QObject *parent) : ListStore(tableOptions(), parent) {}

// Null, blank or unknown text ends up as the free status, so a bad value is never an error here.
QString TableStore::normalStatus(const QVariant &status)
{
    return QString(storedText(tableStatusOf(status.toString()).value_or(TableStatus::Free)));
}

void TableStore::applyFilters(QueryBuilder &query) const
{
    ListStore::applyFilters(query);
    const QVariant status = filter(QStringLiteral("status"));
    // An empty filter means both statuses. Any other text is normalised first, so an unknown one
    // lists the free tables.
    if (!status.isNull() && status.isValid() && !status.toString().isEmpty())
        query.where(QStringLiteral("status"), normalStatus(status));
}

// The name is trimmed just as in createOrUpdate, so the text stored is the text that was checked
// for uniqueness.
SqlRecord TableStore::toRecord(const CheckedMap &form, bool creating) const
{
    Q_UNUSED(creating);
    // A missing or null is_active counts as active; otherwise only 1 does, and 0 or 2 is stored as
    // 0.
    const QVariant active = form.valueOr(QStringLiteral("is_active"), 1);
    return {{"name", form.value(QStringLiteral("name")).toString().trimmed()},
            {"status", normalStatus(form.valueOr(QStringLiteral("status")))},
            {"is_active", active.isNull() || active.toInt() == 1 ? 1 : 0}};
}

QString TableStore::setStatus(const QVariant &id, const QVariant &status)
{
    StoreRights::require(QStringLiteral("tables.edit"));
    return writeStatus(id, status);
}

QString TableStore::setTillStatus(const QVariant &id, const QVariant &status)
{
    StoreRights::require(QStringLiteral("pos.use"));
    return writeStatus(id, status);
}

// Checks run from right to blank name, length and uniqueness, and only then does the base class
// save. The two name errors carry the field key "name" in their details.
qint64 TableStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    StoreRights::require(id ? QStringLiteral("tables.edit") : QStringLiteral("tables.create"));
    // A table is called by its name at the till: one it has, and no other table's.
    const QString name = form.value(QStringLiteral("name")).toString().trimmed();
    const QVariant title = messageValue(tr_key("Table Name"));
    if (name.isEmpty())
        throw errorWithValues(tr_key("validate.required"), {{QStringLiteral("field"), title}}, QStringLiteral("VALIDATION"),
                              QJsonObject{{QStringLiteral("field"), QStringLiteral("name")}});
    storedtext::requireFits(t(QStringLiteral("Table Name")), name);
    // An id that is present but null counts as a new table for the uniqueness check. When editing,
    // the table's own id goes along, so that saving it under its unchanged name is no clash.
    const bool editing = id && id->isValid() && !id->isNull();
    if (!isUnique(QStringLiteral("name"), name, editing ? QStringLiteral("id") : QString(), editing ? *id : QVariant()))
        throw errorWithValues(tr_key("validate.unique"), {{QStringLiteral("field"), title}}, QStringLiteral("NOT_UNIQUE"),
                              QJsonObject{{QStringLiteral("field"), QStringLiteral("name")}});
    return ListStore::createOrUpdate(form, id);
}

QString TableStore::writeStatus(const QVariant &id, const QVariant &status)
{
    const QString written = normalStatus(status);
    QueryBuilder::table(QStringLiteral("tables"))
        .where(QStringLiteral("id"), id)
        .update({{"status", written}, {"updated_at", stamp::nowLocal()}});
    // Done after the update, so the shown row takes on the new status and time.
    replaceCachedRow(id);
    return written;
}

void TableStore::destroy(const QVariant &id)
{
    StoreRights::require(QStringLiteral("tables.delete"));
    // One transaction for both steps: if the deletion fails, the sales get their table back. The
    // sales are detached first, so none of them points to a missing table.
    QueryBuilder::transaction([&](QueuedConnection &) {
        QueryBuilder::table(QStringLiteral("sales")).where(QStringLiteral("table_id"), id).update({{"table_id", QVariant()}});
        ListStore::destroy(id);
    });
}
