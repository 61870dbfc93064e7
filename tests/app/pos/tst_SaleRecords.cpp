/*
 * Checks how the till finds products by code, recalls a customer's last prices, parks and resumes
 * sales, and lists past invoices. Every slot builds its own SaleFixture, seeds rows through
 * QueryBuilder or fills the fixture's cart, then compares what the class under test returns.
 * Insertion order matters in several slots, because later rows are expected to win or to be listed
 * first. The held-sale slot also works on the shared LocalStorage, so a new HeldSales object over
 * it finds what an earlier one left.
 */
#include "SaleFixture.h"

#include "app/pos/CustomerPriceLoader.h"
#include "app/pos/HeldSales.h"
#include "app/pos/SaleCheckout.h"
#include "app/rules/PaymentMethods.h"
#include "app/pos/SaleRecords.h"
#include "app/shell/LocalStorage.h"

#include <QtTest>

class TestSaleRecords : public QObject
{
    Q_OBJECT

private slots:
    void findByCode()
    {
        SaleFixture fx;
        const qint64 a = fx.addProduct("Milk", 4, 0, 1, "single", "AbC-1");
        fx.stockIn(a, 7, 1);
        // The pack has a code of its own, so scanning it must return the product together with the
        // unit that matched. A hit on the product's own code leaves matchedUnit empty.
        QueryBuilder::table("product_units").insert({{"product_id", a}, {"factor", 6}, {"sale_price", 22}, {"sku", "MILK6"}});
        const qint64 off = fx.addProduct("Old", 1, 0, 1, "single", "OLD");
        QueryBuilder::table("products").where("id", off).update({{"is_active", 0}});

        // The stored code is AbC-1, so this hit needs both the blanks trimmed and the case
        // ignored.
        const std::optional<SaleProduct> own = SaleLookup::findByCode(" abc-1 ");
        QVERIFY(own);
        QCOMPARE(own->stockQuantity, 7.0);
        QVERIFY(!own->matchedUnit);
        const std::optional<SaleProduct> pack = SaleLookup::findByCode("milk6");
        QVERIFY(pack);
        QCOMPARE(pack->matchedUnit.value().unitFactor, 6.0);
        QVERIFY(!SaleLookup::findByCode("OLD"));
        QVERIFY(!SaleLookup::findByCode("  "));
        // One product_units row gives two entries, since the list also holds an entry ahead of the
        // stored pack. The checkout test below relies on this when it takes the pack with at(1).
        QCOMPARE(SaleLookup::loadProductUnits(*own).size(), 2);
    }

    void lastCustomerPrices()
    {
        SaleFixture fx;
        fx.session->settings().set("allow_last_customer_price", true);
        const qint64 customer = fx.addContact("customer", "Laila");
        const qint64 a = fx.addProduct("Pizza", 15, 0, 0);
        const qint64 b = fx.addProduct("Bread", 3, 0, 0);
        const qint64 sale = QueryBuilder::table("sales").insert({{"invoice_number", 1}, {"customer_id", customer}}).lastInsertId;
        QueryBuilder::table("sale_items").insert({{"sale_id", sale}, {"product_id", a}, {"unit_price", 13}});
        // The later line of the same sale decides the price, and its modifiers come off first: 12
        // - 2 = 10, not the 13 of the line before. Without the subtraction the customer would pay
        // for the cheese again whenever it is added.
        QueryBuilder::table("sale_items").insert({{"sale_id", sale}, {"product_id", a}, {"unit_price", 12},
                                                  {"modifiers", R"([{"id":1,"name":"Cheese","price":2}])"}});
        QueryBuilder::table("sale_items").insert({{"sale_id", sale}, {"product_id", b}, {"unit_price", 1},
                                                  {"modifiers", R"([{"id":2,"name":"Jam","price":1.5}])"}});
        const CustomerPricing pricing = CustomerPriceLoader::load(customer, false, true);
        QCOMPARE(pricing.lastPrice(a, 0).value_or(-1), 10.0);
        QVERIFY(!pricing.lastPrice(b, 0)); // below 0 after its modifiers

        // The same price must reach the cart: the pizza lists at 15 but is added at 10. The
        // setting switched on above is passed in here through the session's settings.
        CustomerPriceLoader::loadInto(*fx.cart, customer, fx.session->settings());
        fx.cart->addToCart(fx.product(a));
        QCOMPARE(fx.cart->lines()[0].unitPrice, 10.0);
    }

    void heldSales()
    {
        SaleFixture fx;
        WebStorage &storage = LocalStorage::shared();
        // Stored text that is not JSON, or is JSON but not a list, reads as no held sales instead
        // of failing.
        storage.setItem(HeldSales::STORAGE_KEY, "{not json");
        QVERIFY(HeldSales(storage).list().isEmpty());
        storage.setItem(HeldSales::STORAGE_KEY, R"({"a":1})");
        QVERIFY(HeldSales(storage).list().isEmpty());

        HeldSales held(storage);
        // An empty cart cannot be parked, so no entry is made for it.
        QVERIFY(!held.holdCurrentSale(*fx.cart, "x"));
        const qint64 a = fx.addProduct("Fish", 30, 0, 0);
        fx.cart->addToCart(fx.product(a));
        fx.cart->updateCartQuantity(0, 2);
        fx.cart->applyCoupon("SAVE");
        fx.cart->pos().invoiceDate = "2026-01-05";
        fx.cart->pos().notes = "table by the window";
        // Parking trims the label, records the total (2 x 30 = 60) and empties the cart for the
        // next customer.
        const std::optional<HeldSale> parked = held.holdCurrentSale(*fx.cart, "  Omar  ");
        QVERIFY(parked);
        QCOMPARE(parked->label.toString(), QStringLiteral("Omar"));
        QCOMPARE(parked->total, 60.0);
        QVERIFY(fx.cart->isEmpty());

        HeldSales reloaded(storage); // survives a reload of the page
        QCOMPARE(reloaded.list().size(), 1);
        // A label of blanks only is stored as null, so callers can tell an unnamed sale by
        // isNull() alone.
        QVERIFY(reloaded.updateHeldSale(parked->id, " "));
        QVERIFY(reloaded.list()[0].label.isNull());
        // Resuming moves the sale instead of copying it: lines, invoice date and notes return to
        // the cart, the entry leaves the list, and a second resume with the same id fails. The
        // coupon code does not come back with the sale.
        QVERIFY(reloaded.resumeHeldSale(*fx.cart, parked->id));
        QCOMPARE(fx.cart->lines().size(), 1);
        QCOMPARE(fx.cart->lines()[0].quantity, 2.0);
        QCOMPARE(fx.cart->pos().invoiceDate, QStringLiteral("2026-01-05"));
        QCOMPARE(fx.cart->pos().notes.toString(), QStringLiteral("table by the window"));
        QVERIFY(fx.cart->couponCode().isNull());
        QVERIFY(reloaded.list().isEmpty());
        QVERIFY(!reloaded.resumeHeldSale(*fx.cart, parked->id));
        QVERIFY(!reloaded.discardHeldSale("nope"));
        // The cart still holds the resumed sale, so there is something to park before the list is
        // cleared.
        reloaded.holdCurrentSale(*fx.cart);
        reloaded.clearHeldSales();
        QVERIFY(HeldSales(storage).list().isEmpty());
    }

    void listSearchAndFilters()
    {
        SaleFixture fx;
        const qint64 named = fx.addContact("customer", "Store 42");
        const qint64 gone = fx.addContact("customer", "Gone");
        QueryBuilder::table("sales").insert({{"invoice_number", 42}, {"payment_method", "cash"}});
        // This sale is found by 42 through its customer's name and by the Deferred filter through
        // its null payment method, so one row serves both checks.
        QueryBuilder::table("sales").insert({{"invoice_number", 7}, {"customer_id", named}, {"payment_method", QVariant()}});
        QueryBuilder::table("sales").insert({{"invoice_number", 8}, {"customer_id", gone}, {"payment_method", "card"}});
        QueryBuilder::table("sales").insert({{"invoice_number", 9}, {"payment_method", "cash"}, {"notes", "100%_off"}});
        QueryBuilder::table("contacts").where("id", gone).destroy();

        SaleRecords &records = fx.session->store<SaleRecords>();
        // Changing a filter does nothing to the rows already loaded, so the helper runs paginate()
        // before it reads the numbers.
        auto invoices = [&records] {
            records.paginate();
            QList<qint64> numbers;
            for (const SqlRow &row : records.list().data)
                numbers.append(row.toInt("invoice_number"));
            return numbers;
        };
        records.list().search = "42";
        // Results come newest row first, not by number: invoice 42 was inserted first and so is
        // listed last.
        QCOMPARE(invoices(), (QList<qint64>{7, 42}));
        // The percent sign is taken literally and not as a wildcard, which would match every sale.
        // Invoice 9 has one in its notes and is still not found, so the search does not look
        // there.
        records.list().search = "%";
        QCOMPARE(invoices(), QList<qint64>{});
        records.resetFilters();
        records.list().paymentMethod = QString(PaymentMethods::Deferred);
        QCOMPARE(invoices(), QList<qint64>{7});
        records.resetFilters();
        QCOMPARE(invoices(), (QList<qint64>{9, 8, 7, 42}));
        QCOMPARE(records.list().total, qint64(4));
        // Sale ids follow insertion order here, so 3 is invoice 8. Its contact is gone, yet the
        // sale must still be found, with a null customer name.
        const SqlRow deleted = SaleRecords::findWithJoins(3).first();
        QVERIFY(deleted.isNull("customer_name"));
        // The first argument limits the row count and the optional second one picks an invoice
        // number, so an unknown number gives an empty list.
        QVERIFY(SaleRecords::recentSales(12, 999).isEmpty());
        QCOMPARE(SaleRecords::recentSales(2).size(), 2);
        QCOMPARE(SaleRecords::recentSales(12, 42).first().toInt("invoice_number"), qint64(42));
    }

    void itemsKeepTheirStoredUnitName()
    {
        SaleFixture fx;
        const qint64 unit = QueryBuilder::table("units").insert({{"name", "Carton"}, {"short_name", "ctn"}}).lastInsertId;
        const qint64 a = fx.addProduct("Eggs", 1, 0, 0);
        const qint64 pack = QueryBuilder::table("product_units")
                                .insert({{"product_id", a}, {"unit_id", unit}, {"factor", 30}, {"sale_price", 25}})
                                .lastInsertId;
        fx.cart->addToCart(fx.product(a), SaleLookup::loadProductUnits(fx.product(a)).at(1));
        const CompletedSale sale = SaleCheckout::complete(*fx.cart, fx.context());
        // The rename comes after checkout on purpose. The item must still say Carton, which shows
        // that the name was saved with the sale and is not read from units again.
        QueryBuilder::table("units").where("id", unit).update({{"name", "Tray"}, {"short_name", "tr"}});
        const QList<QVariantMap> items = SaleRecords::findItems(sale.id);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].value("product_unit_id").toLongLong(), pack);
        QCOMPARE(items[0].value("unit_name").toString(), QStringLiteral("Carton"));
        QVERIFY(items[0].value("installment_contract").isNull());
        QVERIFY(SaleRecords::loadInstallmentContracts(sale.id).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSaleRecords)
#include "tst_SaleRecords.moc"
