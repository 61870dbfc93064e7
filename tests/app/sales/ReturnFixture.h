/*
 * Prepares the database for sales-return tests and reads back what they changed. Products, tax
 * rates, stock, customers and sales are inserted straight into their tables, so a test can pick
 * any cost, status or payment method without going through checkout. The usual path is addProduct,
 * then addSale, then against, which turns the stored sale into a return input for store().create.
 * The seeding helpers are static and hand back row ids, which link one step to the next. Only the
 * constructor and the store accessors use the session.
 */
#pragma once

#include "support/ShellFixture.h"

#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftStore.h"
#include "app/sales/SaleReturnContext.h"
#include "app/sales/SaleReturnInput.h"
#include "app/sales/SaleReturnStore.h"
#include "app/shell/SettingStore.h"

// A migrated database with a signed-in administrator and sales written as checkout leaves
// them: lines at their stored costs, the cart discount on the sale, completed.
class ReturnFixture : public ShellFixture
{
public:
    // An aggregate filled by position, as in {tea, 10, 1000} for product, quantity and price. New
    // fields belong at the end, or such lists would silently change meaning.
    struct SoldLine
    {
        qint64 productId = 0;
        double quantity = 1;
        double unitPrice = 0;
        double discount = 0;
        QVariant taxRateId = {};
        double unitCost = 0;
        double unitFactor = 1;
        QVariant productUnitId = {};
    };

    // The base class is built first, so its session already exists when the settings are loaded
    // here.
    ReturnFixture()
    {
        session->settings().load();
        signInAdmin();
        // Refunds left on the customer's account: the shop takes deferred payments.
        session->settings().set("allow_payment_deferred", true);
    }

    static qint64 addProduct(const QString &name, double price, int allowStock = 1, const QString &type = QStringLiteral("single"),
                             const QVariant &barcode = {}, const QVariant &taxRateId = {})
    {
        return QueryBuilder::table("products")
            .insert({{"name", name},
                     {"product_type", type},
                     {"sale_price", price},
                     {"allow_stock", allowStock},
                     {"barcode", barcode},
                     {"tax_rate_id", taxRateId},
                     {"is_active", 1}})
            .lastInsertId;
    }

    static qint64 addTaxRate(double rate)
    {
        // The name is made from the rate: 14 gives "VAT 14".
        return QueryBuilder::table("tax_rates").insert({{"name", QStringLiteral("VAT %1").arg(rate)}, {"rate", rate}}).lastInsertId;
    }

    // The movement is dated before the fixed invoice date in addSale, so the goods are in stock by
    // the time they are sold.
    static void stockIn(qint64 product, double quantity, double unitCost)
    {
        QueryBuilder::table("stock_movements")
            .insert({{"branch_id", 1},
                     {"product_id", product},
                     {"type", "in"},
                     {"quantity", quantity},
                     {"unit_cost", unitCost},
                     {"occurred_at", "2026-01-01 08:00:00"}});
    }

    static qint64 addCustomer(const QString &name, double balance = 0)
    {
        // The counter lives as long as the process, not the fixture, so numbers go on rising from
        // one test to the next. Tests should not expect a customer to be number 1.
        static int number = 0;
        return QueryBuilder::table("contacts")
            .insert({{"type", "customer"}, {"name", name}, {"contact_number", ++number}, {"balance", balance}})
            .lastInsertId;
    }

    // A completed sale of `lines`; grand total = the lines less `cartDiscount`.
    static qint64 addSale(const QList<SoldLine> &lines, double cartDiscount = 0, const QVariant &customerId = {},
                          double paid = -1, const QString &method = QStringLiteral("cash"),
                          const QString &status = QStringLiteral("completed"))
    {
        // Invoice numbers also run on across fixtures; identify a sale by the returned id.
        static int number = 0;
        double total = 0;
        for (const SoldLine &line : lines)
            total += line.quantity * line.unitPrice - line.discount;
        // Line discounts are already off the total, and the cart discount comes off once here.
        // Lines of 2 * 50 - 10 with a cart discount of 5 give 90 and then 85. unitFactor plays no
        // part, as the price is that of the unit sold.
        const double grand = total - cartDiscount;
        // A negative paid, the default, means paid in full; 0 is a sale wholly on account. An
        // empty method is stored as an empty QVariant, not as empty text. Only the sale and its
        // lines are written: no payment, stock movement or balance change.
        const qint64 saleId = QueryBuilder::table("sales")
                                  .insert({{"invoice_number", ++number},
                                           {"customer_id", customerId},
                                           {"status", status},
                                           {"invoice_date", "2026-03-01 10:00:00"},
                                           {"discount", cartDiscount},
                                           {"grand_total", grand},
                                           {"paid_amount", paid < 0 ? grand : paid},
                                           {"payment_method", method.isEmpty() ? QVariant() : QVariant(method)}})
                                  .lastInsertId;
        // The lines need the sale's id, so they follow it. line_total leaves out the cart
        // discount, which stands on the sale alone; the line totals therefore add up to more than
        // grand_total when there is one.
        for (const SoldLine &line : lines)
            QueryBuilder::table("sale_items")
                .insert({{"sale_id", saleId},
                         {"product_id", line.productId},
                         {"product_unit_id", line.productUnitId},
                         {"unit_factor", line.unitFactor},
                         {"quantity", line.quantity},
                         {"unit_price", line.unitPrice},
                         {"discount", line.discount},
                         {"tax_rate_id", line.taxRateId},
                         {"unit_cost", line.unitCost},
                         {"line_total", line.quantity * line.unitPrice - line.discount}});
        return saleId;
    }

    // The fixed order matters to against, which matches quantities to these rows by position.
    static SqlRows saleItems(qint64 saleId) { return QueryBuilder::table("sale_items").where("sale_id", saleId).orderByAsc().get(); }

    // Every sold line of the sale with the quantity given, the rest as the dialog sends it.
    static SaleReturnInput against(qint64 saleId, const QList<double> &quantities, const QString &method = QStringLiteral("cash"))
    {
        SaleReturnInput input;
        input.saleId = saleId;
        input.paymentMethod = method;
        const SqlRows items = saleItems(saleId);
        // Stops at the shorter list: lines without a quantity are left out, and surplus quantities
        // are ignored. A quantity of 0 is still sent as an item, which lets a test see how the
        // store treats it.
        for (int i = 0; i < items.size() && i < quantities.size(); ++i) {
            SaleReturnItemInput item;
            item.saleItemId = items[i].value("id");
            item.productId = items[i].toInt("product_id");
            item.quantity = quantities[i];
            input.items.append(item);
        }
        return input;
    }

    SaleReturnStore &store() { return session->store<SaleReturnStore>(); }
    ShiftStore &shift() { return session->store<ShiftStore>(); }
    // Built anew on each call from the session as it then is.
    SaleReturnContext context() { return SaleReturnContext::fromSession(*session); }

    static qint64 count(const QString &table) { return QueryBuilder::table(table).count(); }
    // Reads the database on every call, so a balance taken before and after an operation can be
    // compared.
    static SqlRow row(const QString &table, const QVariant &id) { return QueryBuilder::table(table).findById(id).first(); }
    static double balanceOf(qint64 contact) { return row("contacts", contact).toDouble("balance"); }
};
