#pragma once

#include "app/shell/ListStore.h"

class PageSession;

// The installment plans page's rows with their counts; deletes go through
// InstallmentPlanStore (the right, and past contracts keep their figures).
class InstallmentPlanListStore : public ListStore
{
    Q_OBJECT

public:
    explicit InstallmentPlanListStore(PageSession &session, QObject *parent = nullptr);
    void destroy(const QVariant &id) override;

protected:
    QueryBuilder baseQuery() const override;

private:
    PageSession &m_session;
};
