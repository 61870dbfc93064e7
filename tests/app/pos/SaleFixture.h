/*
 * Sets up what a checkout test needs: the constructor loads the settings, signs in and builds a
 * cart, and the static helpers insert products, incoming stock and contacts straight into their
 * tables. A test passes the returned ids to product(), adds the result to the cart and hands the
 * cart with context() to the checkout. The helpers use the database connection directly, so a
 * fixture has to exist before they are called.
 */
#pragma once

#include "support/ShellFixture.h"

#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftStore.h"
#include "app/pos/Cart.h"
#include "app/pos/CheckoutContext.h"
#include "app/pos/SaleLookup.h"
#include "app/shell/SettingStore.h"

#include <QDateTime>

// A migrated database with a signed-in administrator, products with stock, and a cart wired
// to the session's settings.
class SaleFixture : public ShellFixture
{
public:
    SaleFixture()
    {
        session->settings().load();
        signInAdmin();
        cart = std::make_unique<Cart>(CartSettings::fromStore(session->settings()));
    }

    // allowStock 1 means the product needs a stockIn() before it can be sold; tests that don't
    // care about stock pass 0.
    static qint64 addProduct(const QString &name, double price, double costPrice = 0, int allowStock = 1,
                             const QString &type = QStringLiteral("single"), const QVariant &barcode = {})
    {
        return QueryBuilder::table("products")
            .insert({{"name", name},
                     {"product_type", type},
                     {"sale_price", price},
                     {"cost_price", costPrice},
                     {"allow_stock", allowStock},
                     {"barcode", barcode},
                     {"is_active", 1}})
            .lastInsertId;
    }

    static void stockIn(qint64 product, double quantity, double unitCost, qint64 branch = 1)
    {
        QueryBuilder::table("stock_movements")
            .insert({{"branch_id", branch},
                     {"product_id", product},
                     {"type", "in"},
                     {"quantity", quantity},
                     {"unit_cost", unitCost},
                     {"occurred_at", "2026-01-01 08:00:00"}});
    }

    static qint64 addContact(const QString &type, const QString &name, double balance = 0, double creditLimit = 0)
    {
        // Shared by every fixture in the process, so contact numbers go on rising from test to
        // test.
        static int number = 0;
        return QueryBuilder::table("contacts")
            .insert({{"type", type}, {"name", name}, {"contact_number", ++number}, {"balance", balance}, {"credit_limit", creditLimit}})
            .lastInsertId;
    }

    static qint64 count(const QString &table) { return QueryBuilder::table(table).count(); }
    static SqlRow row(const QString &table, const QVariant &id) { return QueryBuilder::table(table).findById(id).first(); }

    // The product as the till's look-up reads it.
    static SaleProduct product(qint64 id) { return *SaleLookup::findById(id); }

    CheckoutContext context() { return CheckoutContext::fromSession(*session); }
    ShiftStore &shift() { return session->store<ShiftStore>(); }

    std::unique_ptr<Cart> cart;
};
