#pragma once

#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"
#include "app/payments/PayableType.h"
#include "app/rules/FailureText.h"
#include "support/ShellFixture.h"

#include <QVariant>

#include <functional>

// A migrated database with a signed-in administrator, and the few rows money tests need:
// contacts and the four kinds of document, written as their own writers would leave them.
class LedgerFixture : public ShellFixture
{
public:
    LedgerFixture() { signInAdmin(); }

    static qint64 addContact(const QString &type, double balance = 0, double creditLimit = 0,
                             const QString &name = QStringLiteral("Contact"))
    {
        static int number = 0;
        return QueryBuilder::table("contacts")
            .insert({{"type", type},
                     {"name", name},
                     {"contact_number", ++number},
                     {"balance", balance},
                     {"credit_limit", creditLimit}})
            .lastInsertId;
    }

    static double balanceOf(qint64 contactId)
    {
        return QueryBuilder::table("contacts").findById(contactId).first().toDouble("balance");
    }

    // A document of `kind` with its contact; `status` only for purchases.
    static qint64 addDocument(DocumentKind kind, const QVariant &contactId, double grandTotal, double paid,
                              const QVariant &shiftId = {}, const QString &method = QStringLiteral("cash"),
                              const QString &status = QStringLiteral("received"))
    {
        const PayableType &type = PayableType::of(kind);
        SqlRecord record{{type.contactKey, contactId},
                         {"grand_total", grandTotal},
                         {"paid_amount", paid},
                         {"shift_id", shiftId},
                         {"payment_method", method.isEmpty() ? QVariant() : QVariant(method)}};
        if (kind == DocumentKind::Purchase)
            record.append({"status", status});
        return QueryBuilder::table(type.table).insert(record).lastInsertId;
    }
    // The same by the kind's stored text.
    static qint64 addDocument(const QString &kind, const QVariant &contactId, double grandTotal, double paid,
                              const QVariant &shiftId = {}, const QString &method = QStringLiteral("cash"),
                              const QString &status = QStringLiteral("received"))
    {
        return addDocument(PayableType::ofStored(kind).kind, contactId, grandTotal, paid, shiftId, method, status);
    }

    // The text of what `call` throws, or empty when it succeeds.
    static QString errorOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const std::exception &error) {
            return errorText(error);
        }
        return {};
    }

    // What the user reads of the failure of `call`, or empty when it succeeds.
    static QString shownOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const std::exception &error) {
            return FailureText::forUser(error);
        }
        return {};
    }

    static SqlRow document(DocumentKind kind, qint64 id)
    {
        return QueryBuilder::table(PayableType::of(kind).table).findById(id).first();
    }
    static SqlRow document(const QString &kind, qint64 id) { return document(PayableType::ofStored(kind).kind, id); }
};
