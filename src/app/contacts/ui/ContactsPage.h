#pragma once

#include "app/contacts/ContactPageKind.h"
#include "app/shell/ui/ListPage.h"

#include <functional>

class ContactListStore;
class PageSession;
class QWidget;
struct RouteLocation;

// The list page of one contact type (customers, suppliers, delivery agents, marketers,
// partners), built from its ContactPageKind: columns, row menu and rights.
class ContactsPage : public ListPage
{
    Q_OBJECT

public:
    // The spreadsheet menu of the toolbar (entity key, create and view rights, the store).
    using ImportExportFactory = std::function<QWidget *(PageSession &session, const ContactPageKind &kind,
                                                        ContactListStore &store, QWidget *parent)>;
    // The voucher form for a contact ("Receive Payment", "Pay Supplier"); `saved` reloads.
    using VoucherOpener = std::function<void(PageSession &session, const SqlRow &contact, QWidget *parent,
                                             std::function<void()> saved)>;

    ContactsPage(PageSession &session, const ContactPageKind &kind, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    static void setImportExportFactory(ImportExportFactory factory);
    static void setVoucherOpener(VoucherOpener opener);

    const ContactPageKind &kind() const { return m_kind; }
    ContactListStore &contacts() const;

    QDialog *openContactForm(const std::optional<SqlRow> &contact = std::nullopt);
    QDialog *openDetails(const SqlRow &contact);
    void openAccountStatement(const SqlRow &contact);
    void openPayCommissions(const SqlRow &contact);
    void openVoucher(const SqlRow &contact);

    // The cells of the page's columns.
    static QString mobileText(const SqlRow &row);
    static QString commissionText(const SqlRow &row);
    static QString balanceText(const SqlRow &row, bool commission);

private:
    void addColumns();
    void addRowMenu();

    PageSession &m_session;
    const ContactPageKind &m_kind;
};
