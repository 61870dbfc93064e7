/*
 * Lists branches and passes their writes on to the session's branch store instead of the generic
 * list writes. A form is trimmed into a BranchForm, checked for a name and matched to its existing
 * row before it is handed over. After a write the list is paginated again and its key change
 * announced.
 */
#include "app/admin/BranchListStore.h"

#include "app/shell/StoreRights.h"
#include "app/core/AppError.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"

BranchListStore::BranchListStore(PageSession &session, QObject *parent)
    : ListStore({.table = QStringLiteral("branches"), .searchColumns = {QStringLiteral("name"), QStringLiteral("code")},
                 .listRight = QStringLiteral("branches.list")},
                parent),
      m_session(session)
{
}

qint64 BranchListStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    BranchForm branch;
    branch.name = form.value(QStringLiteral("name")).toString().trimmed();
    branch.code = form.valueOr(QStringLiteral("code")).toString().trimmed();
    branch.phone = form.valueOr(QStringLiteral("phone")).toString().trimmed();
    branch.address = form.valueOr(QStringLiteral("address")).toString().trimmed();
    branch.isActive = form.valueOr(QStringLiteral("is_active"), 1).toInt() != 0;
    if (branch.name.isEmpty())
        StoreRights::refuse({{QStringLiteral("name"), QStringLiteral("validate.required"), {}}});
    std::optional<SqlRow> existing;
    // A missing id and a null one both mean a new branch, which leaves `existing` empty.
    if (id && !id->isNull()) {
        const SqlRows rows = QueryBuilder::table(QStringLiteral("branches")).where(QStringLiteral("id"), *id).get();
        if (rows.isEmpty())
            throw AppError(QStringLiteral("Record not found"), QStringLiteral("NOT_FOUND"));
        existing = rows.first();
    }
    const qint64 saved = m_session.branches().createOrUpdate(branch, existing);
    reloadQuietly();
    return saved;
}

void BranchListStore::destroy(const QVariant &id)
{
    m_session.branches().destroy(id.toLongLong());
    reloadQuietly();
}

void BranchListStore::reloadQuietly()
{
    // The write is already done here, so a failed reload is only logged; letting it out would make
    // a saved branch look like a failed save.
    try {
        paginate();
    } catch (const std::exception &error) {
        qWarning("branches list not reloaded: %s", error.what());
    }
    emit tableKeyChanged(tableKey());
}
