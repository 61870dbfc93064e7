/*
 * Keeps the list and the writes of scales within the current branch. A write passes the right,
 * then the form rules, then the uniqueness checks, and only then reaches the base class, which
 * takes its column values from toRecord. The scope and filter overrides add their conditions to
 * the query they are given.
 */
#include "app/admin/DigitalScaleStore.h"

#include "app/admin/ScaleFormRules.h"
#include "app/shell/StoreRights.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"

DigitalScaleStore::DigitalScaleStore(PageSession &session, QObject *parent)
    : ListStore({.table = QStringLiteral("digital_scales"), .searchColumns = {QStringLiteral("name"), QStringLiteral("prefix")},
                 .listRight = QStringLiteral("digital_scales.list")},
                parent),
      m_session(session)
{
    // Starts with no value type chosen, which applyFilters treats as both types.
    setFilter(QStringLiteral("value_type"), QVariant());
}

void DigitalScaleStore::applyScope(QueryBuilder &query) const
{
    query.where(QStringLiteral("branch_id"), m_session.branches().currentBranchId());
}

void DigitalScaleStore::applyFilters(QueryBuilder &query) const
{
    ListStore::applyFilters(query);
    const QString type = filter(QStringLiteral("value_type")).toString();
    // Only the two known types narrow the list; an empty or unknown value adds no condition.
    if (type == QLatin1String("weight") || type == QLatin1String("price"))
        query.where(QStringLiteral("value_type"), type);
}

SqlRecord DigitalScaleStore::toRecord(const CheckedMap &form, bool creating) const
{
    // Name and prefix are normalized just as createOrUpdate does for its uniqueness check, so the
    // value checked is the value stored. Change both places together.
    SqlRecord record{{"name", form.value("name").toString().trimmed()},
                     {"prefix", ScaleFormRules::prefix(form.value("prefix"))},
                     {"product_code_length", form.value("product_code_length").toString().trimmed().toInt()},
                     {"value_length", form.value("value_length").toString().trimmed().toInt()},
                     {"decimal_places", form.value("decimal_places").toString().trimmed().toInt()},
                     {"value_type", form.value("value_type").toString()},
                     {"is_active", form.valueOr("is_active", 1).toInt() != 0 ? 1 : 0}};
    // Set on creation only: an edit made while another branch is active must not move the scale
    // there.
    if (creating)
        record.append({"branch_id", m_session.branches().currentBranchId()});
    return record;
}

qint64 DigitalScaleStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    const bool editing = id && !id->isNull();
    StoreRights::require(editing ? QStringLiteral("digital_scales.edit") : QStringLiteral("digital_scales.create"));
    // An empty list of errors lets the call go on.
    StoreRights::refuse(ScaleFormRules::check(form));
    // When editing, the scale's own row is named to isUnique so that keeping its name or prefix is
    // not taken for a duplicate; a new scale has no row to leave out.
    const QString idField = editing ? QStringLiteral("id") : QString();
    const QVariant idValue = editing ? *id : QVariant();
    for (const QString &field : {QStringLiteral("name"), QStringLiteral("prefix")}) {
        const QVariant value = field == QLatin1String("prefix") ? QVariant(ScaleFormRules::prefix(form.value(field)))
                                                                : QVariant(form.value(field).toString().trimmed());
        if (!isUnique(field, value, idField, idValue))
            StoreRights::refuse({{field, QStringLiteral("validate.unique"), {}}});
    }
    return ListStore::createOrUpdate(form, id);
}

void DigitalScaleStore::destroy(const QVariant &id)
{
    StoreRights::require(QStringLiteral("digital_scales.delete"));
    ListStore::destroy(id);
}
