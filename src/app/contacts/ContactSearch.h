#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

#include <optional>

// The contact searches and look-ups behind every contact picker and quick-create panel;
// each stays within one contact type.
class ContactSearch
{
public:
    static constexpr int PageSize = 50;

    // Up to 50 active contacts of the type matching the trimmed text in name, business
    // name, mobile or phone, by name; an empty text lists the first 50.
    static SqlRows search(const QString &contactType, const QString &text, bool withPricing = false);
    static SqlRows searchCustomers(const QString &text) { return search(QStringLiteral("customer"), text); }
    static SqlRows searchSuppliers(const QString &text) { return search(QStringLiteral("supplier"), text); }
    // The till's customer picker: each row also holds is_wholesale.
    static SqlRows searchCustomersWithPricing(const QString &text)
    {
        return search(QStringLiteral("customer"), text, true);
    }

    // id, name, business_name, mobile and phone of any contact (any type, any state).
    static std::optional<SqlRow> findContactSummary(const QVariant &id);
    static std::optional<SqlRow> findCustomerWithPricing(const QVariant &id);

    // The whole row of the type whose mobile or phone is the same number once brackets,
    // hyphens, spaces, dots and plus signs are dropped; the active one first, then the
    // oldest. A text without ASCII digits finds nothing and runs no query.
    static std::optional<SqlRow> findContactByPhone(const QString &contactType, const QString &phone);
    static std::optional<SqlRow> findCustomerByMobile(const QString &phone)
    {
        return findContactByPhone(QStringLiteral("customer"), phone);
    }
    static std::optional<SqlRow> findSupplierByMobile(const QString &phone)
    {
        return findContactByPhone(QStringLiteral("supplier"), phone);
    }
    // The first contact of the type (by id, active or not) whose stored mobile equals the
    // trimmed text exactly; nothing for an empty text.
    static std::optional<SqlRow> findByExactMobile(const QString &contactType, const QString &mobile);
    static std::optional<SqlRow> findDeliveryByMobile(const QString &mobile)
    {
        return findByExactMobile(QStringLiteral("delivery"), mobile);
    }
    static std::optional<SqlRow> findMarketerByMobile(const QString &mobile)
    {
        return findByExactMobile(QStringLiteral("marketer"), mobile);
    }

    // The ASCII digits of a telephone text, every other character dropped.
    static QString phoneDigits(const QString &phone);
};
