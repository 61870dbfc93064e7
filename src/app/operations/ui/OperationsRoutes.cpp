/*
 * Connects the operations pages to the shell, giving each route name a list with one entry such as
 * `tables.list` and the factory that builds the page. It also supplies the top bar's shift
 * indicator and the layout's start-shift prompt. The lambdas capture nothing and get the session
 * when they are called.
 */
#include "app/operations/ui/OperationsRoutes.h"

#include "app/operations/ui/ExpenseCategoriesPage.h"
#include "app/operations/ui/ExpensesPage.h"
#include "app/operations/ui/InstallmentPlansPage.h"
#include "app/operations/ui/ShiftIndicator.h"
#include "app/operations/ui/ShiftsPage.h"
#include "app/operations/ui/StartShiftDialog.h"
#include "app/operations/ui/TablesPage.h"
#include "app/shell/Router.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/TopBar.h"

void registerOperationsPages()
{
    Router::registerPage(QStringLiteral("tables.index"), {QStringLiteral("tables.list")}, &TablesPage::create);
    Router::registerPage(QStringLiteral("shifts.index"), {QStringLiteral("shifts.list")}, &ShiftsPage::create);
    Router::registerPage(QStringLiteral("installment-plans.index"), {QStringLiteral("installment_plans.list")}, &InstallmentPlansPage::create);
    Router::registerPage(QStringLiteral("expenses.index"), {QStringLiteral("expenses.list")}, &ExpensesPage::create);
    Router::registerPage(QStringLiteral("expense-categories.index"), {QStringLiteral("expense_categories.list")}, &ExpenseCategoriesPage::create);
    // Only a compact bar sets the optional, to true; otherwise it stays empty, which the indicator
    // can tell apart from false.
    TopBar::setShiftIndicatorFactory([](PageSession &session, bool compact, QWidget *parent) -> QWidget * {
        return new ShiftIndicator(session, compact ? std::optional<bool>(true) : std::nullopt, false, parent);
    });
    DashboardLayout::addMountHook(QStringLiteral("shift-prompt"), [](PageSession &session, QWidget *layout) {
        StartShiftDialog::mount(session, layout);
    });
}
