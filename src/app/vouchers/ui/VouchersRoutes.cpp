/*
 * Registers the vouchers page with the router and gives the contacts page a callback that opens a
 * voucher form for a contact, so that page needs no direct call to VoucherForm.
 */
#include "app/vouchers/ui/VouchersRoutes.h"

#include "app/contacts/ui/ContactsPage.h"
#include "app/shell/Router.h"
#include "app/vouchers/ui/VoucherForm.h"
#include "app/vouchers/ui/VouchersPage.h"

void registerVouchersPages()
{
    Router::registerPage(QStringLiteral("vouchers.index"), {QStringLiteral("vouchers.list")}, &VouchersPage::create);
    ContactsPage::setVoucherOpener([](PageSession &session, const SqlRow &contact, QWidget *parent,
                                      std::function<void()> saved) {
        // The null store makes the form create its own.
        auto *form = new VoucherForm(session, nullptr, std::nullopt, contact, parent);
        form->setAttribute(Qt::WA_DeleteOnClose);
        // `saved` may be an empty function, and calling one would throw.
        QObject::connect(form, &VoucherForm::saved, form, [saved] {
            if (saved)
                saved();
        });
        form->open();
    });
}
