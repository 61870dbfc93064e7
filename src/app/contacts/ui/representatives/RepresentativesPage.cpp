/*
 * Lists the sales representatives in a ListPage whose UserStore is narrowed to that user type. The
 * constructor sets up the columns, row actions, filters and the makers of the form and details
 * dialogs. Rows then lead to the dialogs: a click on the location cell to the map, the pay action
 * to the commission drawer, whose payment reloads the list. located() decides alike for the cell's
 * text, the click and the details whether a row has a place to show.
 */
#include "app/contacts/ui/representatives/RepresentativesPage.h"

#include "app/admin/UserStore.h"
#include "app/admin/ui/UserDetailsDialog.h"
#include "app/admin/ui/UserFormDialog.h"
#include "app/contacts/CommissionRules.h"
#include "app/contacts/LocationRules.h"
#include "app/contacts/ui/PayCommissionDrawer.h"
#include "app/contacts/ui/representatives/LocationCellDelegate.h"
#include "app/contacts/ui/representatives/RepresentativeLocationDialog.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/CellText.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/ListFilterBar.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/Avatar.h"
#include "app/shell/ui/layout/NoAccessPage.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace {

// Null is tested before the numbers are read, so a missing coordinate is not judged as if it were
// a number.
bool located(const SqlRow &row)
{
    return !row.isNull("latitude") && !row.isNull("longitude") &&
           LocationRules::isValidCoordinates(row.toDouble("latitude"), row.toDouble("longitude"));
}

QString locationText(const SqlRow &row)
{
    if (!located(row))
        return t("Not located yet");
    // The coordinates, and under them the source and how long ago (LocationCellDelegate).
    const QString source = LocationRules::sourceLabel(row.text("location_source"));
    // value() needs a result to be there, which is why unlocated rows have returned above.
    return LocationRules::formatCoordinates(row.toDouble("latitude"), row.toDouble("longitude")).value() + QLatin1Char('\n') +
           source + QStringLiteral(" · ") + formatRelativeTime(row.value("location_updated_at")).value_or(QStringLiteral("-"));
}


} // namespace

RepresentativesPage::RepresentativesPage(PageSession &session, QWidget *parent)
    : ListPage(t("Sales Representatives"), new UserStore(session), parent), m_session(session)
{
    setObjectName(QStringLiteral("representativesPage"));
    users().setUserType(QLatin1String(UserStore::RepresentativeType));
    DataTable *list = table();
    list->addAvatarNameColumn(t("Sales Representative"), &UserDetailsDialog::avatarPath,
                              [](const SqlRow &row) { return Avatar::initials(row.text("name")); });
    list->addColumn(t("Username"), "username");
    list->addColumn(t("Mobile"), [](const SqlRow &row) { return CellText::dash(row.text("mobile")); });
    list->addColumn(t("Role"), [](const SqlRow &row) { return CellText::dash(row.text("role_name")); });
    list->addColumn(t("Commission"), [](const SqlRow &row) {
        return commission::commissionLabel(row, [](double value) { return formatMoney(value); });
    });
    list->addColumn(t("Balance"), [](const SqlRow &row) { return formatMoney(row.toDouble("commission_balance")); });
    // Counted from 0: name, username, mobile, role, commission and balance take 0 to 5. The
    // delegate and the click handler both go by this number, so a column added before this one has
    // to raise it.
    m_locationColumn = 6;
    list->addColumn(t("Last Location"), &locationText);
    list->view()->setItemDelegateForColumn(m_locationColumn, new LocationCellDelegate(list->view()));
    // Nine columns on a laptop: each at its content's width rather than the lists' roomy
    // minimum, so "Last Login At" is in view without scrolling sideways.
    connect(list, &DataTable::loaded, this, [list] {
        QTableView *view = list->view();
        QHeaderView *header = view->horizontalHeader();
        int sum = 0;
        for (int i = 0; i < header->count(); ++i)
            sum += header->sectionSize(i);
        // When the columns already fit, their widths are left alone.
        if (sum <= view->viewport()->width())
            return;
        // The last section is left out and keeps its width.
        for (int i = 0; i + 1 < header->count(); ++i) {
            int content = header->sectionSizeHint(i) + 8;
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex index = view->model()->index(row, i);
                QStyleOptionViewItem option;
                option.initFrom(view);
                content = std::max(content, view->itemDelegateForIndex(index)->sizeHint(option, index).width() + 28);
            }
            // Columns only shrink here. One of 160 px whose widest cell asks for 90 goes to 118,
            // with the 28 px added; one of 100 px that would need 130 stays at 100.
            header->resizeSection(i, std::min(header->sectionSize(i), content));
        }
    });
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Last Login At"), [](const SqlRow &row) { return CellText::relative(row.value("last_login_at")); });

    list->addShowAction([this](const SqlRow &row) { openShow(row); }, rowRight("representatives.view"));
    list->addEditAction([this](const SqlRow &row) { openForm(row); }, rowRight("representatives.edit"));
    // Paying goes by the edit right, the same as the edit action above.
    list->addRowAction({QStringLiteral("payCommissions"), t("Pay Commissions"), QStringLiteral("check-circle"),
                        [this](const SqlRow &row) { openPayCommissions(row); }, rowRight("representatives.edit"), false});
    list->addDeleteAction(rowRight("representatives.delete"));
    can(list->addNewButton([this] { openForm(); }), QStringLiteral("representatives.create"));

    auto *filters = new ListFilterBar(store());
    filters->addActive();
    SelectOptions roles;
    // A failure to load the roles is only logged: the page still opens, with no roles to choose in
    // the filter.
    try {
        for (const SqlRow &row : users().loadRoles())
            roles.append({row.value("id"), row.text("name"), {}, {}});
    } catch (const std::exception &error) {
        qWarning("roles not listed: %s", error.what());
    }
    filters->addSelect(QStringLiteral("role_id"), t("Role"), roles);
    list->setFiltersWidget(filters);

    // The location cell is a link: a click or Enter on it opens the map.
    const auto openAt = [this](const QModelIndex &index) {
        if (index.column() != m_locationColumn)
            return;
        // The view's row is used directly as an index into the store's rows, so both must keep the
        // same order. The range is checked in case the index no longer matches the rows.
        const SqlRows rows = store()->data();
        if (index.row() >= 0 && index.row() < rows.size() && located(rows.at(index.row())))
            openLocation(rows.at(index.row()));
    };
    connect(list->view(), &QTableView::clicked, this, openAt);
    connect(list->view(), &QTableView::activated, this, openAt);

    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) -> DialogForm * {
        return new UserFormDialog(m_session, users(), record, dialogParent);
    });
    setShowFactory([this](const SqlRow &row, QWidget *) { return details(row); });
}

// The cast has no run-time check; it holds because the constructor gives ListPage a UserStore.
UserStore &RepresentativesPage::users() const
{
    return *static_cast<UserStore *>(store());
}

// open() returns at once and the dialog deletes itself on closing, so the returned pointer is good
// only until then.
QDialog *RepresentativesPage::openLocation(const SqlRow &row)
{
    auto *dialog = new RepresentativeLocationDialog(row, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void RepresentativesPage::openPayCommissions(const SqlRow &row)
{
    auto *drawer = new PayCommissionDrawer(m_session, CommissionPayForm::Mode::Representative, row, window());
    drawer->deleteWhenClosed();
    // A payment changes the balance, so the list is read again to show it.
    connect(drawer, &PayCommissionDrawer::paid, this, &ListPage::reload);
    drawer->open();
}

DialogShow *RepresentativesPage::details(const SqlRow &row)
{
    return new UserDetailsDialog(row, this, [&row](DialogShow &dialog) {
        const auto money = [](double value) { return formatMoney(value); };
        dialog.addRow(t("Commission"), commission::commissionLabel(row, money));
        dialog.addRow(t("Unpaid Commission"), money(row.toDouble("commission_balance")));
        // The coordinates read left to right whatever the page's direction.
        const QString at = located(row) ? QChar(0x2066) +
                                              LocationRules::formatCoordinates(row.toDouble("latitude"), row.toDouble("longitude")).value() +
                                              QChar(0x2069)
                                        : QString();
        // An unlocated row passes an empty text here.
        dialog.addRow(t("Last Location"), CellText::dash(at));
        // An empty source is shown as a dash and doesn't reach sourceLabel().
        dialog.addRow(t("Location Source"),
                      row.text("location_source").isEmpty() ? QStringLiteral("-") : LocationRules::sourceLabel(row.text("location_source")));
        dialog.addRow(t("Location Updated At"), CellText::relative(row.value("location_updated_at")));
    });
}

// The frame gets the name of the right and a function that makes the page, not a finished page, so
// no page or store is built before the frame calls for it.
QWidget *RepresentativesPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    return NoAccessPage::frame(session, t("Sales Representatives"), QStringLiteral("representatives.list"),
                               [&session](QWidget *frame) { return new RepresentativesPage(session, frame); }, parent);
}
