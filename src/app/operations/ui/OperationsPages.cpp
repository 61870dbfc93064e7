/*
 * Connects the operations pages to the shell: it registers a factory for each route name, supplies
 * the top bar's shift indicator and adds the start-shift prompt to the dashboard layout. Nothing
 * is built here; the shell calls the factories and hooks later with the session to use.
 */
#include "app/operations/ui/OperationsPages.h"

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
    Router::registerPage(QStringLiteral("tables.index"), &TablesPage::create);
    Router::registerPage(QStringLiteral("shifts.index"), &ShiftsPage::create);
    Router::registerPage(QStringLiteral("installment-plans.index"), &InstallmentPlansPage::create);
    Router::registerPage(QStringLiteral("expenses.index"), &ExpensesPage::create);
    Router::registerPage(QStringLiteral("expense-categories.index"), &ExpenseCategoriesPage::create);
    // A bar that is not compact passes nullopt and not false, so the indicator receives no
    // explicit value in that case.
    TopBar::setShiftIndicatorFactory([](PageSession &session, bool compact, QWidget *parent) -> QWidget * {
        return new ShiftIndicator(session, compact ? std::optional<bool>(true) : std::nullopt, false, parent);
    });
    DashboardLayout::addMountHook(QStringLiteral("shift-prompt"), [](PageSession &session, QWidget *layout) {
        StartShiftDialog::mount(session, layout);
    });
}
