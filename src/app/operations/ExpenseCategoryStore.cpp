#include "app/operations/ExpenseCategoryStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"

#include <QSet>

namespace {

ListStore::Options categoryOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("expense_categories.list");
    options.table = QStringLiteral("expense_categories");
    options.searchColumns = {QStringLiteral("name")};
    return options;
}

} // namespace

ExpenseCategoryStore::ExpenseCategoryStore(PageSession &session, QObject *parent)
    : ListStore(categoryOptions(), parent), m_session(session)
{
}

QStringList ExpenseCategoryStore::defaultCategoryKeys()
{
    static const char *const keys[] = {tr_key("rent"),        tr_key("utilities"),      tr_key("salaries"),
                                       tr_key("supplies"),    tr_key("maintenance"),    tr_key("transportation"),
                                       tr_key("marketing"),   tr_key("taxes"),          tr_key("other")};
    QStringList list;
    for (const char *key : keys)
        list.append(QString::fromLatin1(key));
    return list;
}

QStringList ExpenseCategoryStore::defaultCategoryNames()
{
    QStringList names;
    for (const QString &key : defaultCategoryKeys())
        names.append(t(key));
    return names;
}

void ExpenseCategoryStore::requirePermission(const char *permission) const
{
    if (!m_session.auth().hasPermission(QLatin1String(permission)))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

SqlRecord ExpenseCategoryStore::toRecord(const CheckedMap &form, bool creating) const
{
    Q_UNUSED(creating);
    const QVariant active = form.valueOr(QStringLiteral("is_active"), 1);
    return {{"name", form.value(QStringLiteral("name")).toString().trimmed()},
            {"is_active", active.isNull() || active.toInt() == 1 ? 1 : 0}};
}

qint64 ExpenseCategoryStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    const bool editing = id && !id->isNull();
    requirePermission(editing ? "expense_categories.edit" : "expense_categories.create");
    return ListStore::createOrUpdate(form, id);
}

void ExpenseCategoryStore::destroy(const QVariant &id)
{
    requirePermission("expense_categories.delete");
    ListStore::destroy(id);
}

bool ExpenseCategoryStore::hasAny() const
{
    return QueryBuilder::table(QStringLiteral("expense_categories")).exists();
}

int ExpenseCategoryStore::seedDefaults(const QStringList &names)
{
    requirePermission("expense_categories.create");
    QStringList wanted;
    QSet<QString> seen;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        // Repeats differing only in case would break the one insert on the unique name.
        if (trimmed.isEmpty() || seen.contains(trimmed.toLower()))
            continue;
        seen.insert(trimmed.toLower());
        wanted.append(trimmed);
    }
    if (wanted.isEmpty())
        return 0;
    QVariantList asked;
    for (const QString &name : std::as_const(wanted))
        asked.append(name);
    // The column compares without regard to case, so "RENT" is found for "Rent".
    QSet<QString> existing;
    for (const SqlRow &row : QueryBuilder::table(QStringLiteral("expense_categories"))
                                 .select(QStringLiteral("name"))
                                 .whereIn(QStringLiteral("name"), asked)
                                 .get())
        existing.insert(row.text("name").toLower());
    const QString now = stamp::nowLocal();
    QList<SqlRecord> records;
    for (const QString &name : std::as_const(wanted)) {
        if (!existing.contains(name.toLower()))
            records.append({{"name", name}, {"is_active", 1}, {"created_at", now}, {"updated_at", now}});
    }
    if (records.isEmpty())
        return 0;
    QueryBuilder::table(QStringLiteral("expense_categories")).pulckInsert(records);
    bumpTableKey();
    return int(records.size());
}
