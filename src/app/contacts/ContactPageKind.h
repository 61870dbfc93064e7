#pragma once

#include <QList>
#include <QString>

// What differs between the five contact list pages: route, title, type, the spreadsheet
// entity, the first and number column titles, the permission prefix and the row menu's
// extra entries.
struct ContactPageKind
{
    QString route;          // "customers.index"
    QString title;          // message key: "Customers"
    QString contactType;    // "customer"
    QString entity;         // spreadsheet entity key: "customers"
    QString nameTitle;      // "Customer"
    QString numberTitle;    // "Customer Number"
    QString permissionPrefix;
    QString paymentLabel;   // "Receive Payment" / "Pay Supplier"; empty: no voucher entry
    bool accountStatement = false;
    bool commission = false; // marketers and partners: the Commission column and "Pay Commissions"

    QString permission(const char *action) const { return permissionPrefix + QLatin1Char('.') + QLatin1String(action); }

    static const QList<ContactPageKind> &all();
    // The kind of a type; nullptr for an unknown one.
    static const ContactPageKind *ofType(const QString &contactType);
};
