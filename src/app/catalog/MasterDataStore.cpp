/*
 * Lists, saves and deletes the rows of whichever master-data entity its descriptor names. A save
 * checks the right, turns the form into a record by field kind, writes it in a transaction and,
 * for variation attributes, writes the value rows in that same transaction. After the commit the
 * row is read again through baseQuery and placed in the loaded page, so the list follows without a
 * full reload. Deleting follows the same order: right, transaction, then page.
 */
#include "app/catalog/MasterDataStore.h"

#include "app/catalog/FormValue.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/rules/StoredFigures.h"
#include "app/rules/StoredText.h"
#include "app/shell/StoreRights.h"

#include <QSet>

namespace {

// Takes the descriptor as an argument because the base class is constructed before m_entity
// exists. The alias m is part of the contract with baseQuery, which selects m.* and ties its
// subqueries to m.id.
ListStore::Options optionsFor(const MasterDataEntity &entity)
{
    ListStore::Options options;
    options.table = entity.table + QStringLiteral(" as m");
    options.searchColumns = entity.searchColumns;
    options.listRight = entity.permission(QStringLiteral("list"));
    return options;
}

const QString kValues = QStringLiteral("variation_attribute_values");

} // namespace

MasterDataStore::MasterDataStore(PageSession &session, const MasterDataEntity &entity, QObject *parent)
    : ListStore(optionsFor(entity), parent), m_session(session), m_entity(entity)
{
}

// Joins the entity's group and the action, for example "brands.edit". The writing methods call it
// first, so a refused user causes no database work.
void MasterDataStore::requirePermission(const QString &action) const
{
    if (!m_session.auth().hasPermission(m_entity.permission(action)))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

QueryBuilder MasterDataStore::baseQuery() const
{
    QueryBuilder query = QueryBuilder::table(options().table);
    QStringList columns{QStringLiteral("m.*")};
    // Only an entity with a Values field gets the two computed columns: the number of its values
    // and their texts joined by ", " in id order. SQLite gets that order from the sorted inner
    // query.
    if (m_entity.hasValues()) {
        columns << QStringLiteral("(SELECT COUNT(*) FROM variation_attribute_values v WHERE v.attribute_id = m.id) AS values_count")
                << (dbDialect() == SqlDialect::Mysql
                        // The server orders inside the aggregate; its derived tables cannot see m.
                        ? QStringLiteral("(SELECT GROUP_CONCAT(v.`value` ORDER BY v.id SEPARATOR ', ') "
                                         "FROM variation_attribute_values v WHERE v.attribute_id = m.id) AS values_list")
                        : QStringLiteral("(SELECT group_concat(o.value, ', ') FROM (SELECT v.value FROM "
                                         "variation_attribute_values v WHERE v.attribute_id = m.id ORDER BY v.id) o) "
                                         "AS values_list"));
    }
    query.select(columns);
    return query;
}

SqlRecord MasterDataStore::toRecord(const CheckedMap &form, bool creating) const
{
    Q_UNUSED(creating);
    SqlRecord record;
    for (const MasterDataField &field : m_entity.fields) {
        const QVariant value = form.valueOr(field.name, field.defaultValue);
        switch (field.kind) {
        case MasterDataField::Kind::Text:
        case MasterDataField::Kind::LongText:
            // An empty name stays an empty string, while other blank texts become null.
            record.append({field.name, field.name == QLatin1String("name") ? QVariant(value.toString().trimmed())
                                                                          : FormValue::textOrNull(value)});
            // The check reads the value just appended, so it sees the trimmed text that will be
            // stored. LongText fields do not go through it.
            if (field.kind == MasterDataField::Kind::Text)
                storedtext::requireFits(field.label.isEmpty() ? storedtext::columnTitle(field.name) : t(field.label),
                                        record.last().second);
            break;
        case MasterDataField::Kind::Number:
            // Left blank it is 0; anything else must be a figure of its column (a rate at most 100).
            record.append({field.name, StoredFigures::require(m_entity.table, field.name, value)});
            break;
        case MasterDataField::Kind::Active:
        case MasterDataField::Kind::YesNo:
            record.append({field.name, FormValue::flag(value)});
            break;
        case MasterDataField::Kind::Duration:
            record.append({field.name, FormValue::durationType(value)});
            break;
        // Values have no column in the entity's own table. createOrUpdate writes them afterwards,
        // because they need the id of the saved attribute.
        case MasterDataField::Kind::Values:
            break;
        }
    }
    return record;
}

qint64 MasterDataStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    // An id that is given but holds a null value still means a new row, and so asks for the create
    // right.
    const bool editing = id && id->isValid() && !id->isNull();
    requirePermission(editing ? QStringLiteral("edit") : QStringLiteral("create"));
    const QString now = stamp::nowLocal();
    const QString table = writeTable();
    // The transaction runs inside the duplicate translation, so a database error has left the
    // transaction before it is put into words.
    const qint64 savedId = storedtext::translatingDuplicates([&] {
        return QueryBuilder::transaction([&](QueuedConnection &) {
        // Building the record comes before the first write, so a value refused by toRecord throws
        // with nothing changed.
        SqlRecord record = toRecord(form, !editing);
        record.append({QStringLiteral("updated_at"), now});
        qint64 rowId = 0;
        if (editing) {
            rowId = id->toLongLong();
            QueryBuilder::table(table).where(QStringLiteral("id"), rowId).update(record);
        } else {
            record.append({QStringLiteral("created_at"), now});
            rowId = QueryBuilder::table(table).insert(record).lastInsertId;
        }
        // Runs inside the transaction, so a refused value also undoes the attribute row written
        // just above.
        if (m_entity.hasValues())
            writeValues(rowId, form.value(QStringLiteral("values")).toList(), now);
        return rowId;
        });
    });

    // The saved row is read back instead of reusing the record, since the list needs columns the
    // record lacks, such as the id and, for attributes, values_count and values_list.
    QueryBuilder read = baseQuery();
    const SqlRows found = read.where(QStringLiteral("m.id"), savedId).get();
    SqlRows &page = rows();
    // An edited row is replaced where it stands, and nothing is replaced if it is not on the
    // loaded page. A new row goes to the top whatever the current sorting or filter.
    if (editing) {
        for (SqlRow &row : page) {
            if (row.toInt(QStringLiteral("id")) == savedId && !found.isEmpty())
                row = found.first();
        }
        emit dataChanged();
    } else {
        if (!found.isEmpty())
            page.prepend(found.first());
        // The total is optional: while it is unknown it stays unknown, and is not started at 1.
        if (total())
            setTotal(*total() + 1);
        bumpTableKey();
    }
    return savedId;
}

void MasterDataStore::destroy(const QVariant &id)
{
    requirePermission(QStringLiteral("delete"));
    QueryBuilder::transaction([&](QueuedConnection &) {
        // Links and modifier go in one transaction, so a failed delete does not leave the modifier
        // stripped of its products.
        if (m_entity.deletesProductLinks)
            QueryBuilder::table(QStringLiteral("product_modifiers")).where(QStringLiteral("modifier_id"), id).destroy();
        QueryBuilder::table(writeTable()).where(QStringLiteral("id"), id).destroy();
    });
    SqlRows &page = rows();
    page.erase(std::remove_if(page.begin(), page.end(),
                              [&](const SqlRow &row) { return row.toInt(QStringLiteral("id")) == id.toLongLong(); }),
               page.end());
    // The test for a count above 0 keeps the total from turning negative.
    if (total() && *total() > 0)
        setTotal(*total() - 1);
    bumpTableKey();
}

SqlRows MasterDataStore::loadValues(qint64 attributeId)
{
    return QueryBuilder::table(kValues).where(QStringLiteral("attribute_id"), attributeId).orderByAsc().get();
}

// Being static, this has no session to ask and checks the right through StoreRights.
// createOrUpdate calls writeValues directly, so a user who may create but not edit can still save
// a new attribute together with its values.
void MasterDataStore::syncValues(qint64 attributeId, const QVariantList &values, const QString &now)
{
    // The values are part of their attribute: rewriting them is an edit of it.
    StoreRights::require(QStringLiteral("variation_attributes.edit"));
    writeValues(attributeId, values, now);
}

// Makes the stored values match the list. With ids 1, 2 and 3 stored and a list of {2, "L"} and
// {no id, "XL"}, rows 1 and 3 are deleted, row 2 becomes "L" and "XL" is inserted.
void MasterDataStore::writeValues(qint64 attributeId, const QVariantList &values, const QString &now)
{
    struct Wanted
    {
        QVariant id;
        QString value;
        int active;
    };
    // Values of an attribute that is not there are refused in words, not by the foreign key.
    if (!QueryBuilder::table(QStringLiteral("variation_attributes")).where(QStringLiteral("id"), attributeId).exists())
        throw AppError(QString::fromLatin1(tr_key("Record not found")), QStringLiteral("NOT_FOUND"));
    QList<Wanted> wanted;
    QSet<qint64> kept;
    // The whole list is checked before the first delete, so a text that does not fit leaves the
    // stored values untouched even for syncValues, which opens no transaction itself.
    for (const QVariant &entry : values) {
        const QVariantMap map = entry.toMap();
        const QString text = map.value(QStringLiteral("value")).toString().trimmed();
        // Skipping happens before the id is noted as kept, so blanking the text of a stored value
        // deletes that value.
        if (text.isEmpty())
            continue;
        storedtext::requireFits(t(QStringLiteral("Value")), text);
        const QVariant valueId = FormValue::idOrNull(map.value(QStringLiteral("id")));
        if (!valueId.isNull())
            kept.insert(valueId.toLongLong());
        // An entry without is_active counts as active.
        wanted.append({valueId, text, FormValue::flag(map.value(QStringLiteral("is_active"), 1))});
    }
    QSet<qint64> stored;
    for (const SqlRow &row : loadValues(attributeId)) {
        const qint64 valueId = row.toInt(QStringLiteral("id"));
        stored.insert(valueId);
        if (!kept.contains(valueId))
            QueryBuilder::table(kValues).where(QStringLiteral("id"), valueId).destroy();
    }
    for (const Wanted &entry : wanted) {
        // An id counts only if it was found under this attribute. One that belongs to another
        // attribute, or is already gone, leads to an insert, so another attribute's row is never
        // overwritten.
        if (!entry.id.isNull() && stored.contains(entry.id.toLongLong())) {
            QueryBuilder::table(kValues)
                .where(QStringLiteral("id"), entry.id)
                .update({{QStringLiteral("value"), entry.value},
                         {QStringLiteral("is_active"), entry.active},
                         {QStringLiteral("updated_at"), now}});
        } else {
            QueryBuilder::table(kValues).insert({{QStringLiteral("attribute_id"), attributeId},
                                                 {QStringLiteral("value"), entry.value},
                                                 {QStringLiteral("is_active"), entry.active},
                                                 {QStringLiteral("created_at"), now},
                                                 {QStringLiteral("updated_at"), now}});
        }
    }
}
