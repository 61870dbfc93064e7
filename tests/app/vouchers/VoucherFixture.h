#pragma once

#include "app/payments/LedgerFixture.h"

#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/vouchers/VoucherStore.h"

#include <QStringList>

#include <memory>

// The ledger fixture with the vouchers page's store, and documents dated so that "oldest
// first" is visible.
class VoucherFixture : public LedgerFixture
{
public:
    VoucherFixture() : vouchers(std::make_unique<VoucherStore>(*session)) { Translator::instance().setLocale(QStringLiteral("en")); }
    ~VoucherFixture() { vouchers.reset(); }

    ShiftStore &shifts() { return session->store<ShiftStore>(); }

    static qint64 addSale(const QVariant &customer, double total, double paid, const QString &date,
                          const QString &status = QStringLiteral("completed"), const QVariant &shiftId = {})
    {
        static int number = 0;
        return QueryBuilder::table("sales")
            .insert({{"invoice_number", ++number}, {"customer_id", customer}, {"grand_total", total}, {"paid_amount", paid},
                     {"invoice_date", date}, {"status", status}, {"shift_id", shiftId}, {"payment_method", "cash"}})
            .lastInsertId;
    }
    static qint64 addPurchase(const QVariant &supplier, double total, double paid, const QString &date,
                              const QString &status = QStringLiteral("received"), const QVariant &invoiceNumber = {})
    {
        return QueryBuilder::table("purchases")
            .insert({{"supplier_id", supplier}, {"grand_total", total}, {"paid_amount", paid}, {"purchase_date", date},
                     {"status", status}, {"invoice_number", invoiceNumber}})
            .lastInsertId;
    }
    static qint64 addReturn(const QString &kind, const QVariant &contact, double total, double paid, const QString &date)
    {
        static int number = 0;
        const bool sale = kind == QLatin1String("sale_return");
        return QueryBuilder::table(sale ? "sale_returns" : "purchase_returns")
            .insert({{"return_number", ++number}, {sale ? "customer_id" : "supplier_id", contact}, {"grand_total", total},
                     {"paid_amount", paid}, {"return_date", date}})
            .lastInsertId;
    }

    static double paidOf(const QString &kind, qint64 id) { return document(kind, id).toDouble("paid_amount"); }

    static VoucherInput input(const QString &type, const QVariant &contact, double amount,
                              const QString &method = QStringLiteral("cash"), const QString &contactType = {})
    {
        VoucherInput in;
        in.type = type;
        in.contactId = contact;
        in.contactType = contactType;
        in.amount = amount;
        in.paymentMethod = method;
        return in;
    }

    SqlRow voucher(qint64 id) const { return *vouchers->findWithJoins(id); }

    // Every row a voucher operation may touch, as text, to prove that a failure left
    // nothing behind.
    static QString snapshot()
    {
        QStringList lines;
        for (const char *table : {"vouchers", "payments", "sales", "purchases", "sale_returns", "purchase_returns", "contacts",
                                  "shifts"}) {
            for (const SqlRow &row : QueryBuilder::table(table).orderByAsc("id").get()) {
                QStringList cells;
                for (const QString &column : row.columns())
                    cells << column + QLatin1Char('=') + row.text(column);
                lines << QString::fromLatin1(table) + QLatin1Char(':') + cells.join(QLatin1Char(','));
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

    static double shiftFigure(const QVariant &shiftId, const char *column)
    {
        return QueryBuilder::table("shifts").findById(shiftId).first().toDouble(QLatin1String(column));
    }

    std::unique_ptr<VoucherStore> vouchers;
};
