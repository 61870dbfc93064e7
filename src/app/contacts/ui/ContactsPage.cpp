/*
 * Shows the contact list for one kind of contact, with the kind's data deciding titles, columns,
 * permissions and row actions. The constructor creates the list store, loads the settings, then
 * adds columns, row menu, header buttons and filters. Filter widgets and list store are tied in
 * both directions. Row actions open dialogs, a drawer or another route, and changes made in the
 * form, drawer or voucher lead back to a reload. Import/export and vouchers are plugged in through
 * two static hooks.
 */
#include "app/contacts/ui/ContactsPage.h"

#include "app/contacts/ContactListStore.h"
#include "app/contacts/ContactStore.h"
#include "app/contacts/ui/ContactDetails.h"
#include "app/contacts/ui/ContactForm.h"
#include "app/contacts/ui/PayCommissionDrawer.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormDateRange.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace {

// Holds one factory for the whole program, created empty on first use. An empty one means the page
// gets no import/export menu.
ContactsPage::ImportExportFactory &importExport()
{
    static ContactsPage::ImportExportFactory factory;
    return factory;
}

ContactsPage::VoucherOpener &voucherOpener()
{
    static ContactsPage::VoucherOpener opener;
    return opener;
}

QString dateTimeOrDash(const QVariant &value)
{
    return formatDateTime(value).value_or(QStringLiteral("-"));
}

} // namespace

// Must be called before a page is built, because the constructor asks for the factory once. Pages
// already open do not change.
void ContactsPage::setImportExportFactory(ImportExportFactory factory)
{
    importExport() = std::move(factory);
}

// Takes effect for open pages too, since the opener is looked up whenever the row action is tested
// or run.
void ContactsPage::setVoucherOpener(VoucherOpener opener)
{
    voucherOpener() = std::move(opener);
}

ContactsPage::ContactsPage(PageSession &session, const ContactPageKind &kind, QWidget *parent)
    : ListPage(t(kind.title), new ContactListStore(session, kind.contactType), parent), m_session(session), m_kind(kind)
{
    setObjectName(QStringLiteral("contactsPage"));
    session.store<ContactStore>().setContactType(kind.contactType);
    // Must precede addColumns(), which reads the wholesale setting while it builds the name
    // column.
    loadSettings(session.settings());
    addColumns();
    addRowMenu();
    // The menu is skipped both when no factory is set and when the factory returns null for this
    // kind.
    if (const ImportExportFactory &factory = importExport())
        if (QWidget *menu = factory(session, kind, contacts(), this))
            table()->addHeaderWidget(menu);
    table()->addNewButton([this] { openContactForm(); }, hasPermission(kind.permission("create")));

    auto *filters = new QWidget;
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *active = new FormSelect(QStringLiteral("is_active"), filters);
    active->setLabel(t("Is Active"));
    active->setPlaceholder(t("Is Active"));
    active->setOptions({{1, t("Active"), {}, {}}, {0, t("Not Active"), {}, {}}});
    active->setMinimumWidth(170);
    auto *period = new FormDateRange(QStringLiteral("date_range"), filters);
    period->setLabel(t("Date Range"));
    // The field name is also the filter key in the store, so renaming a field means renaming the
    // key read back below.
    for (FormField *field : std::initializer_list<FormField *>{active, period}) {
        connect(field, &FormField::valueChanged, this,
                [this, field](const QVariant &value) { store()->setFilter(field->name(), value); });
        row->addWidget(field);
    }
    row->addStretch();
    connect(store(), &ListStore::filtersChanged, this, [this, active, period] {
        // Signals are blocked while the widgets take over the store's values. Otherwise each
        // setValue() could emit valueChanged and write the filter again from within its own change
        // notice.
        const QSignalBlocker a(active), b(period);
        active->setValue(store()->filter(QStringLiteral("is_active")));
        period->setValue(store()->filter(QStringLiteral("date_range")));
    });
    table()->setFiltersWidget(filters);
}

// The cast holds because the constructor passes a ContactListStore to the base class.
ContactListStore &ContactsPage::contacts() const
{
    return *static_cast<ContactListStore *>(store());
}

// Blanks count as empty: a mobile of spaces falls back to the phone, and if that is blank too, to
// a dash.
QString ContactsPage::mobileText(const SqlRow &row)
{
    const QString mobile = row.text("mobile").trimmed();
    if (!mobile.isEmpty())
        return mobile;
    const QString phone = row.text("phone").trimmed();
    return phone.isEmpty() ? QStringLiteral("-") : phone;
}

// Only "amount" is shown as money; any other type, an empty one included, reads as a percentage. A
// value of 2.5 thus gives "2.5%", with 0.0 passed as the fallback for a missing number.
QString ContactsPage::commissionText(const SqlRow &row)
{
    if (row.text("commission_type") == QLatin1String("amount"))
        return formatMoney(row.value("commission_value"));
    return num::shortest(num::fromValue(row.value("commission_value"), 0.0)) + QStringLiteral("%");
}

// Kinds with commission show what is held in commission_balance, the others the plain balance
// column.
QString ContactsPage::balanceText(const SqlRow &row, bool commission)
{
    return formatMoney(num::fromValue(row.value(commission ? "commission_balance" : "balance"), 0.0));
}

void ContactsPage::addColumns()
{
    DataTable *list = table();
    // Decided once while the columns are built, so a later change of the setting shows only on a
    // newly built page.
    const bool wholesale = m_kind.contactType == QLatin1String("customer") && m_session.settings().allowWholesalePrice();
    DataTableColumn name = DataTableColumn::make(t(m_kind.nameTitle), QString(), DataTableColumn::Kind::Name);
    name.value = [](const SqlRow &row) {
        QString text = row.text("name").trimmed();
        if (text.isEmpty())
            text = row.text("business_name");
        return text;
    };
    // An empty string stands for no tag on that row.
    if (wholesale)
        name.tag = [](const SqlRow &row) { return row.toInt("is_wholesale") == 1 ? t("Wholesale") : QString(); };
    list->addColumn(name);
    const QString type = m_kind.contactType;
    list->addColumn(t(m_kind.numberTitle), [type](const SqlRow &row) {
        return numbering::formatContactNumber(type, row.value("contact_number"));
    });
    // The left-to-right mark keeps a number with a leading plus sign in order when the table runs
    // right to left.
    list->addColumn(t("Mobile"), [](const SqlRow &row) { return QStringLiteral("\u200E") + mobileText(row); });
    if (m_kind.commission)
        list->addColumn(t("Commission"), [](const SqlRow &row) { return commissionText(row); });
    const bool commission = m_kind.commission;
    list->addColumn(t("Balance"), [commission](const SqlRow &row) { return balanceText(row, commission); });
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Updated At"), [](const SqlRow &row) {
        return formatRelativeTime(row.value("updated_at")).value_or(QStringLiteral("-"));
    });
    list->addColumn(t("Created At"), [](const SqlRow &row) { return dateTimeOrDash(row.value("created_at")); });
}

void ContactsPage::addRowMenu()
{
    DataTable *list = table();
    const ContactPageKind &kind = m_kind;
    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, rowRight(kind.permission("view")));
    list->addEditAction([this](const SqlRow &row) { openContactForm(row); }, rowRight(kind.permission("edit")));
    // The payment action needs a label in the kind, and for the row also a registered opener and
    // the right to create vouchers. The voucher right is not one of the kind's own permissions.
    if (!kind.paymentLabel.isEmpty()) {
        list->addRowAction({QStringLiteral("pay"), t(kind.paymentLabel), QStringLiteral("plus"),
                            [this](const SqlRow &row) { openVoucher(row); },
                            [](const SqlRow &) { return voucherOpener() && hasPermission(QStringLiteral("vouchers.create")); },
                            false});
    }
    if (kind.accountStatement) {
        list->addRowAction({QStringLiteral("statement"), t("Account Statement"), QStringLiteral("note"),
                            [this](const SqlRow &row) { openAccountStatement(row); }, rowRight(kind.permission("view")), false});
    }
    if (kind.commission) {
        list->addRowAction({QStringLiteral("payCommissions"), t("Pay Commissions"), QStringLiteral("check-circle"),
                            [this](const SqlRow &row) { openPayCommissions(row); }, rowRight(kind.permission("edit")), false});
    }
    list->addDeleteAction(rowRight(kind.permission("delete")));
}

// The contact type is set again before the form is built, because the store is shared through the
// session and another page may have changed it since. The form reads the type in its constructor.
// open() returns at once, and the returned dialog deletes itself on closing, so callers must not
// keep the pointer.
QDialog *ContactsPage::openContactForm(const std::optional<SqlRow> &contact)
{
    m_session.store<ContactStore>().setContactType(m_kind.contactType);
    auto *dialog = new ContactForm(m_session, contact, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ContactForm::saved, this, &ListPage::reload);
    dialog->open();
    return dialog;
}

QDialog *ContactsPage::openDetails(const SqlRow &contact)
{
    auto *dialog = new ContactDetails(m_session, contact, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Passes only the type and the id in the query, so the statement page has to find the contact
// itself.
void ContactsPage::openAccountStatement(const SqlRow &contact)
{
    m_session.router().push(QStringLiteral("account-statement.index"), {},
                            {{QStringLiteral("type"), m_kind.contactType}, {QStringLiteral("contact"), contact.value("id")}});
}

void ContactsPage::openPayCommissions(const SqlRow &contact)
{
    // Any kind other than partner is paid in marketer mode, so a new commission kind needs its own
    // case here.
    const auto mode = m_kind.contactType == QLatin1String("partner") ? CommissionPayForm::Mode::Partner
                                                                     : CommissionPayForm::Mode::Marketer;
    // The drawer's parent is the top-level window, not this page, and it is told to delete itself
    // once closed.
    auto *drawer = new PayCommissionDrawer(m_session, mode, contact, window());
    drawer->deleteWhenClosed();
    connect(drawer, &PayCommissionDrawer::paid, this, &ListPage::reload);
    drawer->open();
}

// Does nothing without a registered opener. The callback captures this page, so an opener must not
// run it after the page is gone.
void ContactsPage::openVoucher(const SqlRow &contact)
{
    if (const VoucherOpener &opener = voucherOpener())
        opener(m_session, contact, this, [this] { reload(); });
}

// Builds the page for the route inside the dashboard frame. An unknown route falls back to the
// first kind, so the list of kinds must not be empty. The search does not stop at a match, so if
// two kinds shared a route the later one would be used.
QWidget *ContactsPage::create(PageSession &session, const RouteLocation &location, QWidget *parent)
{
    const ContactPageKind *kind = &ContactPageKind::all().first();
    for (const ContactPageKind &candidate : ContactPageKind::all())
        if (candidate.route == location.name)
            kind = &candidate;
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t(kind->title)});
    frame->setContent(new ContactsPage(session, *kind, frame));
    return frame;
}
