#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class QDialog;
struct RouteLocation;

// `installment-plans.index`: the plans with their payments and products, the plan form,
// the assign-products dialog and the plan's details.
class InstallmentPlansPage : public ListPage
{
    Q_OBJECT

public:
    InstallmentPlansPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    QDialog *openPlanForm(const std::optional<SqlRow> &plan = std::nullopt);
    QDialog *openAssign(const SqlRow &plan);
    QDialog *openDetails(const SqlRow &plan);

    // The count, with a warning mark when the shares do not add up to 100.
    static QString paymentsText(const SqlRow &plan);
    // "The shares should add up to 100%." beside the warning mark, else empty.
    static QString paymentsToolTip(const SqlRow &plan);

private:

    PageSession &m_session;
};
