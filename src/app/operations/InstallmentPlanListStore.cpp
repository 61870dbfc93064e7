#include "app/operations/InstallmentPlanListStore.h"

#include "app/operations/InstallmentPlanStore.h"
#include "app/shell/PageSession.h"

namespace {

ListStore::Options planOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("installment_plans.list");
    options.table = QStringLiteral("installment_plans as p");
    return options;
}

} // namespace

InstallmentPlanListStore::InstallmentPlanListStore(PageSession &session, QObject *parent)
    : ListStore(planOptions(), parent), m_session(session)
{
}

QueryBuilder InstallmentPlanListStore::baseQuery() const
{
    return InstallmentPlanStore::plansWithCounts();
}

void InstallmentPlanListStore::destroy(const QVariant &id)
{
    m_session.store<InstallmentPlanStore>().destroy(id);
    paginate();
}
