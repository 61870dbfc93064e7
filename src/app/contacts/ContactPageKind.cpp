/*
 * Keeps one fixed list of page descriptions and finds an entry by its contact type. The list is
 * built on the first call of all() and shared afterwards, so references and pointers into it hold
 * for the rest of the run.
 */
#include "app/contacts/ContactPageKind.h"

#include "app/i18n/Translator.h"

const QList<ContactPageKind> &ContactPageKind::all()
{
    static const QList<ContactPageKind> kinds{
        {"customers.index", tr_key("Customers"), "customer", "customers", tr_key("Customer"), tr_key("Customer Number"),
         "customers", tr_key("Receive Payment"), true, false},
        {"suppliers.index", tr_key("Suppliers"), "supplier", "suppliers", tr_key("Supplier"), tr_key("Supplier Number"),
         "suppliers", tr_key("Pay Supplier"), true, false},
        {"deliveries.index", tr_key("Deliveries"), "delivery", "deliveries", tr_key("Delivery"), tr_key("Delivery Number"),
         "deliveries", {}, false, false},
        {"marketers.index", tr_key("Marketers"), "marketer", "marketers", tr_key("Marketer"), tr_key("Marketer Number"),
         "marketers", {}, false, true},
        {"partners.index", tr_key("Partners"), "partner", "partners", tr_key("Partner"), tr_key("Partner Number"),
         "partners", {}, false, true},
    };
    return kinds;
}

const ContactPageKind *ContactPageKind::ofType(const QString &contactType)
{
    // Each entry is taken by reference, since the address returned must be that of the list's own
    // element and not of a copy.
    for (const ContactPageKind &kind : all())
        if (kind.contactType == contactType)
            return &kind;
    return nullptr;
}
