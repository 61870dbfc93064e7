/*
 * Calls store methods under a user with a chosen list of rights and compares the error code that
 * comes back with the one expected. The two _data slots fill the same three columns, rights, call
 * and code, and guardedReads() hands its rows to the body of guardedWrites(). That body fills a
 * Shop, swaps the fixture's user for a cashier, takes a picture of the database, makes the call
 * and, when a refusal was expected, compares the picture again. An empty code means the call must
 * go through. The remaining slots check that a refusal's text is translated.
 */
#include "app/payments/LedgerFixture.h"

#include "app/admin/RoleStore.h"
#include "app/admin/UserStore.h"
#include "app/backups/BackupPassphrase.h"
#include "app/catalog/MasterDataStore.h"
#include "app/catalog/ProductStore.h"
#include "app/catalog/StockMovementStore.h"
#include "app/contacts/CommissionLedger.h"
#include "app/contacts/ContactSearch.h"
#include "app/contacts/ContactStore.h"
#include "app/data/SchemaReader.h"
#include "app/i18n/Translator.h"
#include "app/offers/OfferStore.h"
#include "app/operations/ExpenseStore.h"
#include "app/operations/InstallmentPlanStore.h"
#include "app/operations/ShiftStore.h"
#include "app/operations/TableStore.h"
#include "app/payments/PaymentStore.h"
#include "app/pos/Cart.h"
#include "app/pos/CheckoutContext.h"
#include "app/pos/SaleCheckout.h"
#include "app/pos/SaleLookup.h"
#include "app/pos/SaleRecords.h"
#include "app/printing/CatalogStore.h"
#include "app/printing/CategoryPrinterStore.h"
#include "app/printing/SaleDocumentLoader.h"
#include "app/purchases/PurchaseReturnStore.h"
#include "app/purchases/PurchaseStore.h"
#include "app/reports/DashboardStore.h"
#include "app/sales/SaleReturnStore.h"
#include "app/vouchers/VoucherStore.h"
#include "app/xlsx/XlsxWriter.h"
#include "app/sheets/ContactSheetImport.h"
#include "app/sheets/ListSheets.h"
#include "app/sheets/ProductSheetImport.h"
#include "app/sheets/SheetEntities.h"

#include "support/RefusalText.h"

#include <QFile>
#include <QtTest>

#include <functional>

// Every guarded write of the stores, called directly (as a screen that forgot its check
// would) by a user whose role lacks the right: each is refused with FORBIDDEN and leaves
// every row of the database as it was. A store that gains a guarded write adds its row here.
namespace {

// What the writes below work on, written by an administrator before the user signs in.
struct Shop
{
    // Ids are 0 and the hashes empty until fill() has run, so the calls in the tables take their
    // ids from the Shop when they run and not when the row is written.
    qint64 customer = 0;
    qint64 supplier = 0;
    QHash<QString, qint64> documents; // by payable kind
    QHash<QString, qint64> payments;  // one payment of each document
    qint64 marketer = 0;
    qint64 partner = 0;
    qint64 representative = 0;
    // A different sale from the one in documents, which is there for its payments.
    qint64 sale = 0;   // owes every kind of commission
    qint64 table = 0;
    qint64 product = 0;
    qint64 owner = 0;      // the administrator who filled the shop
    qint64 clerk = 0;      // an account that is no administrator
    qint64 ownerShift = 0; // the owner's open shift, with its cash
    qint64 plan = 0;       // an installment plan the till offers
    qint64 attribute = 0;  // a variation attribute with one value
    qint64 expense = 0;
    qint64 voucher = 0;
    qint64 movement = 0; // a stock movement of the product
    qint64 offer = 0;

    void fill()
    {
        // Contacts come first because the documents below refer to them. Where a row is inserted
        // through QueryBuilder, no store is involved and its checks play no part in the
        // preparation.
        customer = LedgerFixture::addContact("customer");
        supplier = LedgerFixture::addContact("supplier");
        for (const PayableType &type : PayableType::all()) {
            // The kind itself says which contact it belongs to; those not tied to a customer get
            // the supplier.
            const qint64 contact = type.contactKey == QLatin1String("customer_id") ? customer : supplier;
            // The 30 passed here is the amount of the payment row inserted below, so document and
            // payment agree.
            const qint64 id = LedgerFixture::addDocument(type.kind, contact, 100, 30);
            // The stored text of the kind is the key of both hashes, and the rows must look up
            // with the same text.
            const QString kind = storedText(type.kind);
            documents.insert(kind, id);
            payments.insert(kind, QueryBuilder::table("payments")
                                           .insert({{"payable_type", kind}, {"payable_id", id}, {"contact_id", contact},
                                                    {"direction", type.direction}, {"amount", 30},
                                                    {"payment_method", "cash"}, {"paid_at", "2026-03-01 10:00:00"}})
                                           .lastInsertId);
        }
        marketer = LedgerFixture::addContact("marketer");
        partner = LedgerFixture::addContact("partner");
        representative = LedgerFixture::addUser("rep", "secret1", false);
        // addUser() takes no account type, so the type is set in a second step.
        QueryBuilder::table("users").where("id", representative).update({{"type", "representative"}});
        // The sale owes the marketer 5 and the representative 4, while the partner's 3 is kept in
        // a table of its own. The commission rows pay 1 each, well within these sums, so a refusal
        // cannot come from the amount.
        sale = QueryBuilder::table("sales")
                   .insert({{"invoice_number", 900}, {"status", "completed"}, {"invoice_date", "2026-03-01 10:00:00"},
                            {"grand_total", 50}, {"marketer_id", marketer}, {"marketer_commission", 5},
                            {"representative_id", representative}, {"representative_commission", 4}})
                   .lastInsertId;
        QueryBuilder::table("sale_partners").insert({{"sale_id", sale}, {"partner_id", partner}, {"commission", 3}});
        // Starts as free, so that a status write to "busy" that slipped through would change the
        // row.
        table = QueryBuilder::table("tables").insert({{"name", "Terrace"}, {"status", "free"}}).lastInsertId;
        product = QueryBuilder::table("products")
                      .insert({{"name", "Tea"}, {"product_type", "single"}, {"sale_price", 5}, {"allow_stock", 0}, {"is_active", 1}})
                      .lastInsertId;
        // Looked up and not inserted: the fixture's database has to hold an administrator already.
        owner = QueryBuilder::table("users").where("is_admin", 1).first().first().toInt("id");
        clerk = LedgerFixture::addUser("clerk", "secret1", false);
        // Gives the owner a branch to lose. Without this row, setting the owner's branches to an
        // empty list would change nothing, and a write that got through would go unnoticed.
        QueryBuilder::table("branch_user").insert({{"branch_id", 1}, {"user_id", owner}});
        // An open shift that belongs to somebody other than the cashier under test, so reading it
        // by id means reading another user's cash.
        ownerShift = QueryBuilder::table("shifts")
                         .insert({{"user_id", owner}, {"start_time", "2026-03-01 08:00:00"}, {"status", "open"},
                                  {"opening_balance", 500}, {"cash_sales_total", 900}})
                         .lastInsertId;
        plan = QueryBuilder::table("installment_plans").insert({{"name", "Three months"}, {"is_active", 1}}).lastInsertId;
        // A single share of 100 percent after 3 months. The schedule row would replace it with 100
        // percent after 0 months, which the comparison of all rows would show.
        QueryBuilder::table("installment_plan_items")
            .insert({{"plan_id", plan}, {"sort", 0}, {"share_percent", 100}, {"due_after_value", 3}, {"due_after_type", "months"}});
        attribute = QueryBuilder::table("variation_attributes").insert({{"name", "Size"}}).lastInsertId;
        // The value is "Large" so that a write of "Small" leaves a visible difference.
        QueryBuilder::table("variation_attribute_values").insert({{"attribute_id", attribute}, {"value", "Large"}});
        expense = QueryBuilder::table("expenses").insert({{"title", "Rent"}, {"amount", 20}, {"payment_method", "cash"}}).lastInsertId;
        voucher = QueryBuilder::table("vouchers")
                      .insert({{"voucher_number", 1}, {"type", "payment"}, {"payable_type", "purchase"}, {"amount", 3},
                               {"payment_method", "cash"}})
                      .lastInsertId;
        movement = QueryBuilder::table("stock_movements")
                       .insert({{"branch_id", 1}, {"product_id", product}, {"type", "in"}, {"quantity", 12}, {"unit_cost", 2}})
                       .lastInsertId;
        offer = QueryBuilder::table("offers")
                    .insert({{"name", "Spring"}, {"offer_type", "percentage_discount"}, {"value", 10}, {"is_active", 1}})
                    .lastInsertId;
    }
};

using Write = std::function<void(LedgerFixture &, const Shop &)>;

// Reads the document afresh when a row runs. An unknown kind would look up id 0.
SqlRow document(const Shop &shop, const QString &kind) { return LedgerFixture::document(kind, shop.documents.value(kind)); }

SqlRow payment(const Shop &shop, const QString &kind)
{
    return QueryBuilder::table("payments").findById(shop.payments.value(kind)).first();
}

// A product sheet whose category and brand do not exist yet.
QByteArray productSheet()
{
    // One valid row, so the refusal expected of the import has to come from the missing right. Had
    // the import got through, its product, category and brand would show up in the comparison.
    XlsxListSheet sheet;
    // Each column gives its heading, the key its cells are stored under and its type. The headings
    // are English, which is why guardedWrites() switches the language before an import reads them.
    sheet.columns = {{"Name", "name", "text"}, {"Category", "category", "text"}, {"Brand", "brand", "text"}};
    sheet.rows = {{{"name", "Coffee"}, {"category", "Drinks"}, {"brand", "Roastery"}}};
    return XlsxWriter::buildXlsx(sheet);
}

QByteArray customerSheet()
{
    // Name and mobile are both filled, so nothing in the content gives the import another reason
    // to fail.
    XlsxListSheet sheet;
    sheet.columns = {{"Name", "name", "text"}, {"Mobile", "mobile", "text"}};
    sheet.rows = {{{"name", "Salma"}, {"mobile", "+201001234567"}}};
    return XlsxWriter::buildXlsx(sheet);
}

// Every value of every table, for an exact before/after comparison.
QStringList everyRow()
{
    QStringList lines;
    // Takes the table names from the schema, so a table added later is covered without a change
    // here.
    for (const QString &table : SchemaReader::shared().tables()) {
        for (const SqlRow &row : QueryBuilder::table(table).get()) {
            QStringList cells;
            // A null is written as the word NULL, which keeps it apart from an empty text; a write
            // that turned one into the other would otherwise stay hidden.
            for (int i = 0; i < row.size(); ++i)
                cells.append(row.value(i).isNull() ? QStringLiteral("NULL") : row.value(i).toString());
            // The table's name goes in front, so equal rows of two tables remain different lines.
            lines.append(table + QStringLiteral(": ") + cells.join(QStringLiteral(" | ")));
        }
    }
    // The rows are fetched without an order, so two readings of unchanged data could differ in
    // sequence. Sorting leaves the content as the only difference.
    lines.sort();
    return lines;
}

} // namespace

// Needed for a column that holds a function; QFETCH looks it up by this type.
Q_DECLARE_METATYPE(Write)

// A read of one stored sale by its id.
using SaleRead = std::function<void(qint64)>;
Q_DECLARE_METATYPE(SaleRead)

class TestStoreRights : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each row. The translator is shared by the whole program, so the
    // English set in guardedWrites() would otherwise carry over into the slots that check
    // translated refusals.
    void cleanup() { Translator::instance().setLocale("ar"); }
    void guardedWrites_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("code"); // what the write answers; empty when it is allowed

        // The till's right alone: it serves as the user who must be kept out of the back office,
        // and as the one the till's own calls must let in.
        const QStringList till{"pos.use"};
        // Refusal is the default, so a row that names no code expects FORBIDDEN; allowed rows pass
        // an empty text. newRow() copies the name, so the temporary texts made with qPrintable()
        // may go once the call is over.
        const auto row = [&](const char *name, const QStringList &rights, const Write &write, const QString &code = "FORBIDDEN") {
            QTest::newRow(name) << rights << write << code;
        };
        // The passphrase lives in a file and not in the database, so these two rows rest on the
        // file check at the end of guardedWrites().
        row("backup passphrase", till, [](LedgerFixture &, const Shop &) { BackupPassphrase::setOwn("a cashier's secret"); });
        row("backup passphrase back to the default", till, [](LedgerFixture &, const Shop &) { BackupPassphrase::setOwn({}); });

        for (const PayableType &type : PayableType::all()) {
            // Kind and text are copied into the lambdas, because those run long after this loop
            // and its variables are gone.
            const DocumentKind of = type.kind;
            const QString kind = storedText(of);
            // Adding, changing and removing are three separate methods, so each kind gets three
            // rows: a check in one of them says nothing about the others.
            row(qPrintable("add a payment: " + kind), till, [of, kind](LedgerFixture &fx, const Shop &shop) {
                fx.session->store<PaymentStore>().create(of, document(shop, kind), 10, "cash", {});
            });
            row(qPrintable("change a payment: " + kind), till, [of, kind](LedgerFixture &fx, const Shop &shop) {
                fx.session->store<PaymentStore>().update(of, document(shop, kind), payment(shop, kind), 20, "cash", {});
            });
            row(qPrintable("remove a payment: " + kind), till, [of, kind](LedgerFixture &fx, const Shop &shop) {
                fx.session->store<PaymentStore>().remove(of, document(shop, kind), payment(shop, kind));
            });
        }
        // The right of one document kind does not pay another.
        row("sale payment with the purchases' right", {"purchases.view"}, [](LedgerFixture &fx, const Shop &shop) {
            // The document is a real sale and the user does hold a payment-related right, just
            // that of another kind. A store that asked for any such right would let this through.
            fx.session->store<PaymentStore>().create(DocumentKind::Sale, document(shop, "sale"), 10, "cash", {});
        });

        row("pay one sale's marketer", till, [](LedgerFixture &, const Shop &shop) {
            // Takes the sale's row, while the calls below take a person's id and pay across that
            // person's sales. Both ways need their own check.
            commission::payMarketerCommission(QueryBuilder::table("sales").findById(shop.sale).first(), 1);
        });
        row("pay a marketer", till, [](LedgerFixture &, const Shop &shop) { commission::payMarketerCommissions(shop.marketer, 1); });
        row("pay a partner", till, [](LedgerFixture &, const Shop &shop) { commission::payPartnerCommissions(shop.partner, 1); });
        row("pay a representative", till,
            [](LedgerFixture &, const Shop &shop) { commission::payRepresentativeCommissions(shop.representative, 1); });
        // A partner's commission must not be payable with the right that covers marketers.
        row("pay a partner with the marketers' right", {"marketers.edit"},
            [](LedgerFixture &, const Shop &shop) { commission::payPartnerCommissions(shop.partner, 1); });

        row("add a table", till, [](LedgerFixture &, const Shop &) { TableStore().createOrUpdate({{"name", "Window"}}); });
        // The second argument is the id of an existing table, which turns the same method from
        // adding into changing.
        row("rename a table", till,
            [](LedgerFixture &, const Shop &shop) { TableStore().createOrUpdate({{"name", "Patio"}}, QVariant(shop.table)); });
        row("delete a table", till, [](LedgerFixture &, const Shop &shop) { TableStore().destroy(shop.table); });
        // The same change to "busy" can go through two methods. setStatus() answers to the tables
        // page and refuses the till's right, while setTillStatus() accepts that right and refuses
        // tables.view.
        row("table status from the tables page", till,
            [](LedgerFixture &, const Shop &shop) { TableStore().setStatus(shop.table, "busy"); });
        row("table status from the till without the till's right", {"tables.view"},
            [](LedgerFixture &, const Shop &shop) { TableStore().setTillStatus(shop.table, "busy"); });
        // The one table write a cashier may make; the empty code at the end marks it as allowed.
        row("table status from the till", till,
            [](LedgerFixture &, const Shop &shop) { TableStore().setTillStatus(shop.table, "busy"); }, QString());

        row("checkout without the till's right", {"sales.view"}, [](LedgerFixture &, const Shop &shop) {
            Cart cart;
            // The product must be in the cart before the total is asked for, or the amount paid
            // would be that of an empty cart. A filled and fully paid cart leaves the missing
            // right as the reason for the refusal.
            cart.addToCart(*SaleLookup::findById(shop.product));
            cart.pos().paidAmount = cart.totalDue();
            SaleCheckout::complete(cart, CheckoutContext());
        });

        // The purchase form's "Add Supplier".
        const Write addSupplier = [](LedgerFixture &fx, const Shop &) {
            // Kept as one function and used in three rows, so that the rights are the only thing
            // that varies.
            fx.session->store<PurchaseStore>().createSupplier("Nile Foods", "+201001112233");
        };
        row("add a supplier from the purchase form", till, addSupplier);
        // Either of two rights is enough on its own, purchases.create here or suppliers.create in
        // the next row.
        row("add a supplier with the purchase form's right", {"purchases.create"}, addSupplier, QString());
        row("add a supplier with the suppliers' right", {"suppliers.create"}, addSupplier, QString());

        row("a user's branches", till, [](LedgerFixture &fx, const Shop &shop) {
            UserStore(*fx.session).syncUserBranches(shop.clerk, {1});
        });
        // With the till's right alone the answer is FORBIDDEN even for the administrator's
        // account: the right is checked before the account is looked at.
        row("the owner's branches", till, [](LedgerFixture &fx, const Shop &shop) {
            UserStore(*fx.session).syncUserBranches(shop.owner, {});
        });
        // The edit right gets past the first check, and then a second rule protects the
        // administrator's account with a code of its own.
        row("the owner's branches with the users' edit right", {"users.edit"}, [](LedgerFixture &fx, const Shop &shop) {
            UserStore(*fx.session).syncUserBranches(shop.owner, {});
        }, "ADMIN_PROTECTED");
        // The same right on an ordinary account succeeds, which shows that the row above was
        // stopped by the account and not by the right.
        row("a user's branches with the users' edit right", {"users.edit"}, [](LedgerFixture &fx, const Shop &shop) {
            UserStore(*fx.session).syncUserBranches(shop.clerk, {1});
        }, QString());
        const Write schedule = [](LedgerFixture &, const Shop &shop) {
            // One share of the full 100 percent, due at once, is a complete schedule, so the rows
            // below differ in the right alone.
            InstallmentPlanStore::syncPayments(shop.plan, {{"Now", 100, 0, "months"}}, "2026-03-02 10:00:00");
        };
        row("a plan's schedule", till, schedule);
        // Creating plans does not include changing the schedule of a stored one; the edit right in
        // the next row does.
        row("a plan's schedule with the plans' create right", {"installment_plans.create"}, schedule);
        row("a plan's schedule with the plans' edit right", {"installment_plans.edit"}, schedule, QString());
        const Write values = [](LedgerFixture &, const Shop &shop) {
            MasterDataStore::syncValues(shop.attribute, {QVariantMap{{"value", "Small"}}}, "2026-03-02 10:00:00");
        };
        row("an attribute's values", till, values);
        // The allowed twin of the row above: with the edit right the same list of values is
        // accepted.
        row("an attribute's values with the attributes' edit right", {"variation_attributes.edit"}, values, QString());

        row("import products", till, [](LedgerFixture &fx, const Shop &) {
            // The sheet is built inside the lambda, when the row runs and the language is already
            // English.
            ListSheets::importFile(SheetEntities::find("products"), productSheet(), ProductSheetImport::forSession(*fx.session));
        });
        // The user may create products, so this is a true import right, but for the wrong kind of
        // sheet.
        row("import customers", {"products.create"}, [](LedgerFixture &fx, const Shop &) {
            ListSheets::importFile(SheetEntities::find("customers"), customerSheet(),
                                   ContactSheetImport::forType(*fx.session, "customer"));
        });
    }

    // What the store calls read, called directly by a user without the right of the screen
    // they serve; the till's own reads answer its right alone.
    void guardedReads_data()
    {
        // Same names and types as in guardedWrites_data(), since the same body fetches them. That
        // is also why reads are stored as a Write.
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("code");

        const QStringList till{"pos.use"};
        const auto row = [&](const char *name, const QStringList &rights, const Write &read, const QString &code = "FORBIDDEN") {
            QTest::newRow(name) << rights << read << code;
        };
        // Both ends of the period are 1 March 2026, the day the shop's sale is dated, so the
        // period is a valid one of a single day.
        const QDate today(2026, 3, 1);
        const QDate monthStart(2026, 3, 1);

        // Copies the two dates, which are local to this slot and gone when the row runs.
        const Write kpis = [=](LedgerFixture &fx, const Shop &) { fx.session->store<DashboardStore>().kpis(today, monthStart); };
        const Write latest = [](LedgerFixture &fx, const Shop &) { fx.session->store<DashboardStore>().latestCompletedSales(); };
        row("the dashboard's figures", till, kpis);
        row("the dashboard's latest sales", till, latest);
        row("the dashboard's best sellers", till,
            [=](LedgerFixture &fx, const Shop &) { fx.session->store<DashboardStore>().topProducts(monthStart, today); });
        row("the dashboard's days", till,
            [=](LedgerFixture &fx, const Shop &) { fx.session->store<DashboardStore>().dailySales(monthStart, today); });
        row("the dashboard's figures with its right", {"home.view"}, kpis, QString());
        // The latest sales are read with both the dashboard's and the sales list's right. The row
        // after it shows that the list's right without the dashboard's is refused.
        row("the dashboard's latest sales with its right", {"home.view", "sales.list"}, latest, QString());
        row("the dashboard's latest sales with the sales list's right alone", {"sales.list"}, latest);

        const Write shifts = [](LedgerFixture &fx, const Shop &) { fx.session->store<ShiftStore>().paginate(); };
        const Write ownersShift = [](LedgerFixture &fx, const Shop &shop) {
            // Asks by id for a shift of another user, which needs more than the page that lists
            // shifts.
            fx.session->store<ShiftStore>().findWithJoins(shop.ownerShift);
        };
        const Write cashiers = [](LedgerFixture &fx, const Shop &) { fx.session->store<ShiftStore>().loadCashiers(); };
        row("every shift", till, shifts);
        row("the owner's shift", till, ownersShift);
        row("the cashiers of the shifts page", till, cashiers);
        row("every shift with the shifts' list right", {"shifts.list"}, shifts, QString());
        row("the cashiers with the shifts' list right", {"shifts.list"}, cashiers, QString());
        // The list right opens the page and its cashiers but not the details of somebody else's
        // shift; shifts.view does that in the next row.
        row("the owner's shift with the shifts' list right", {"shifts.list"}, ownersShift);
        row("the owner's shift with the shifts' view right", {"shifts.view"}, ownersShift, QString());
        row("the till's own shift", till, [](LedgerFixture &fx, const Shop &) {
            // Walks through a cashier's whole day in order: a shift must be started before it can
            // be loaded, summed up and closed. The owner's open shift exists at the same time and
            // must not get in the way.
            ShiftStore &store = fx.session->store<ShiftStore>();
            store.start(100);
            // A read that quietly returns nothing would look like success, so it is turned into an
            // error whose code does not match the empty one expected. Other rows below use the
            // same device.
            if (!store.loadActiveShift() || !store.closingSummary())
                throw AppError("no shift", "NO_SHIFT");
            store.closeActive({}, 100);
        }, QString());

        const Write supplier = [](LedgerFixture &fx, const Shop &shop) {
            ContactStore &store = fx.session->store<ContactStore>();
            // The type has to be set before find(), because it decides which right is asked for
            // and which contacts can be found.
            store.setContactType("supplier");
            store.find(shop.supplier);
        };
        row("a supplier's record", till, supplier);
        row("a supplier's record with the customers' right", {"customers.view"}, supplier);
        row("a supplier's record with the suppliers' right", {"suppliers.view"}, supplier, QString());
        // Permitted but fruitless: asked as a customer, the supplier's id finds nothing and raises
        // no refusal. Finding it would answer FOUND and fail the row.
        row("a supplier through the customers' record", {"customers.view"}, [](LedgerFixture &fx, const Shop &shop) {
            ContactStore &store = fx.session->store<ContactStore>();
            store.setContactType("customer");
            if (store.find(shop.supplier))
                throw AppError("found", "FOUND");
        }, QString());
        row("the till's customer picker", till, [](LedgerFixture &, const Shop &) {
            // An empty search text must list the customers, and fill() has added one, so an empty
            // answer means something went wrong.
            if (ContactSearch::searchCustomers("").isEmpty())
                throw AppError("none", "NONE");
        }, QString());

        for (const PayableType &type : PayableType::all()) {
            const DocumentKind of = type.kind;
            const QString kind = storedText(of);
            // Built per kind and used by both rows of that kind, first without and then with the
            // right that belongs to it.
            const Write payments = [of, kind](LedgerFixture &fx, const Shop &shop) {
                fx.session->store<PaymentStore>().list(of, shop.documents.value(kind));
            };
            row(qPrintable("the payments of a " + kind), till, payments);
            // Pairs each kind with the right of its own page. A kind that is not in this map would
            // get an empty text as its right, so a new kind needs an entry here.
            const QString right = QHash<QString, QString>{{"sale", "sales.view"},
                                                          {"purchase", "purchases.view"},
                                                          {"sale_return", "sales_returns.view"},
                                                          {"purchase_return", "purchases_returns.view"}}
                                      .value(kind);
            row(qPrintable("the payments of a " + kind + " with its list's right"), {right}, payments, QString());
        }
        // The counterpart of the payment row among the writes: the right for one kind does not
        // open the payments of another.
        row("a sale's payments with the purchases' right", {"purchases.view"}, [](LedgerFixture &fx, const Shop &shop) {
            fx.session->store<PaymentStore>().list(DocumentKind::Sale, shop.documents.value("sale"));
        });

        // A stored sale with its customer's names, balance and mobile.
        const Write sale = [](LedgerFixture &, const Shop &shop) {
            // Checks that the sale was in fact found, so an allowed row cannot pass on an empty
            // result.
            if (SaleRecords::findWithJoins(shop.sale).isEmpty())
                throw AppError("none", "NONE");
        };
        // Two rights that touch on sales, the dashboard's and the returns list's, do not add up to
        // reading one with its customer's data.
        row("a sale with its names", {"home.view", "sales_returns.list"}, sale);
        row("a sale with its names from the sales list", {"sales.list"}, sale, QString());
        row("a sale with its names in its details", {"sales.view"}, sale, QString());
        row("a sale with its names at the till", till, sale, QString());
        // Sending a message again needs the sale's data, so whatsapp.create opens it;
        // whatsapp.list in the next row only shows the log and does not.
        row("a sale with its names for the message log's resend", {"whatsapp.create"}, sale, QString());
        row("a sale with its names with the message log's list right", {"whatsapp.list"}, sale);

        // The same sale as its receipt, its kitchen tickets and its invoice message read it.
        const QList<std::pair<const char *, Write>> documentReads{
            {"a sale's receipt", [](LedgerFixture &, const Shop &shop) {
                 // Only the receipt is tested for a result. The lines and the contracts may
                 // rightly be empty, as the shop's sale has been given neither.
                 if (!SaleDocumentLoader::sale(shop.sale))
                     throw AppError("none", "NONE");
             }},
            {"a sale's printed lines", [](LedgerFixture &, const Shop &shop) { SaleDocumentLoader::items(shop.sale); }},
            {"a sale's installment contracts",
             [](LedgerFixture &, const Shop &shop) { SaleDocumentLoader::installmentContracts(shop.sale); }},
        };
        // Each of the three reads gets the same six rows, two refused and four allowed, 18 in all,
        // so the three cannot drift apart in what they demand.
        for (const auto &[name, read] : documentReads) {
            // The name is a plain C string and has to become a QString before text can be added to
            // it.
            const QString what = QString::fromLatin1(name);
            row(qPrintable(what + " without a right to it"), {"home.view", "sales_returns.list"}, read);
            row(qPrintable(what + " with the message log's list right"), {"whatsapp.list"}, read);
            row(qPrintable(what + " reprinted from the sales list"), {"sales.list"}, read, QString());
            row(qPrintable(what + " from its details"), {"sales.view"}, read, QString());
            row(qPrintable(what + " at the till"), till, read, QString());
            row(qPrintable(what + " for the message log's resend"), {"whatsapp.create"}, read, QString());
        }

        // These read the lines of the original document in order to refund it, so the refund's
        // right decides and not the right to view the document.
        const Write saleLines = [](LedgerFixture &, const Shop &shop) { SaleReturnStore::loadSaleItems(shop.sale); };
        const Write purchaseLines = [](LedgerFixture &, const Shop &shop) {
            PurchaseReturnStore::loadPurchaseItems(shop.documents.value("purchase"));
        };
        row("a sale's lines", till, saleLines);
        row("a purchase's lines", till, purchaseLines);
        // The till's right is refused on its own two rows above; the refund right added here makes
        // the difference.
        row("a sale's lines for a refund from the till", {"pos.use", "sales_returns.create"}, saleLines, QString());
        row("a purchase's lines for its refund", {"purchases_returns.create"}, purchaseLines, QString());
        // The refund rights of sales and purchases are kept apart in the same way as their
        // payments.
        row("a purchase's lines with the sales refund's right", {"sales_returns.create"}, purchaseLines);

        // A stored document and its lines, read again for its details, its print or the
        // form that edits it.
        const auto stored = [](const QString &kind, auto read) {
            // Turns a read that takes an id into a Write. Kind and read are captured by copy, and
            // the id is looked up inside, since the Shop has no documents yet while the table is
            // being written.
            return Write([kind, read](LedgerFixture &, const Shop &shop) { read(shop.documents.value(kind)); });
        };
        const Write saleReturn = stored("sale_return", [](qint64 id) { SaleReturnStore::findWithJoins(id); });
        const Write saleReturnLines = stored("sale_return", [](qint64 id) { SaleReturnStore::findItems(id); });
        row("a sale return", till, saleReturn);
        row("a sale return's lines", till, saleReturnLines);
        // For a sale return the list's right is enough to read the record. Purchases and purchase
        // returns are stricter below and refuse their list's right alone.
        row("a sale return from its list", {"sales_returns.list"}, saleReturn, QString());
        row("a sale return's lines in its details", {"sales_returns.view"}, saleReturnLines, QString());
        // A cashier who may refund can print what was just refunded without holding the right to
        // browse returns.
        row("a sale return's lines printed by the till's refund", {"pos.use", "sales_returns.create"}, saleReturnLines, QString());
        row("a sale return with the sales list's right", {"sales.list"}, saleReturn);
        // Returns to suppliers and returns from customers are different pages, and the view right
        // of one does not open the other.
        row("a sale return's lines with the purchase returns' right", {"purchases_returns.view"}, saleReturnLines);

        const Write purchase = stored("purchase", [](qint64 id) { PurchaseStore::findWithJoins(id); });
        const Write purchaseItems = stored("purchase", [](qint64 id) { PurchaseStore::findItems(id); });
        row("a purchase", till, purchase);
        row("a purchase's stored lines", till, purchaseItems);
        row("a purchase in its details", {"purchases.view"}, purchase, QString());
        // The form needs the stored lines too, so the create right opens them besides the view
        // right.
        row("a purchase's stored lines in its form", {"purchases.create"}, purchaseItems, QString());
        // Being allowed to see the list does not extend to a single purchase, unlike a sale return
        // above.
        row("a purchase with the purchases list's right alone", {"purchases.list"}, purchase);
        row("a purchase's stored lines with the sales' right", {"sales.view"}, purchaseItems);

        const Write purchaseReturn = stored("purchase_return", [](qint64 id) { PurchaseReturnStore::findWithJoins(id); });
        const Write purchaseReturnLines = stored("purchase_return", [](qint64 id) { PurchaseReturnStore::findItems(id); });
        row("a purchase return", till, purchaseReturn);
        row("a purchase return's lines", till, purchaseReturnLines);
        row("a purchase return in its details", {"purchases_returns.view"}, purchaseReturn, QString());
        // The user who has just made the refund may read its lines back with the create right
        // alone.
        row("a purchase return's lines after its refund", {"purchases_returns.create"}, purchaseReturnLines, QString());
        row("a purchase return with its list's right alone", {"purchases_returns.list"}, purchaseReturn);
        row("a purchase return's lines with the purchases' right", {"purchases.view"}, purchaseReturnLines);

        // Reads the cash figures of the owner's shift by its id, and so asks for the view right
        // just as the shift's record does.
        const Write shiftTotals = [](LedgerFixture &, const Shop &shop) { ShiftStore::summarize(shop.ownerShift); };
        row("a shift's totals", till, shiftTotals);
        row("a shift's totals with the shifts' view right", {"shifts.view"}, shiftTotals, QString());
        // The list right is not enough here either, which keeps the totals in step with the record
        // they belong to.
        row("a shift's totals with the shifts' list right", {"shifts.list"}, shiftTotals);

        const Write preview = [](LedgerFixture &, const Shop &) { CatalogStore::sampleCatalogProducts(); };
        row("the catalogue preview's products", till, preview);
        // The preview belongs to the settings page, so the settings' right opens it; the
        // catalogue's own right in the next row does not.
        row("the catalogue preview's products with the settings' right", {"settings.view"}, preview, QString());
        row("the catalogue preview's products with the catalogue's right", {"catalog.view"}, preview);

        // One back-office record read by its id: its page's rights answer, the till's do not.
        const Write expense = [](LedgerFixture &fx, const Shop &shop) { fx.session->store<ExpenseStore>().findWithJoins(shop.expense); };
        // From here on each record follows one pattern: refused to the till, allowed with a right
        // of its own page, refused with a right of a neighbouring page. The third row catches a
        // store that asks for the wrong page's right.
        row("an expense", till, expense);
        row("an expense with the expenses' list right", {"expenses.list"}, expense, QString());
        row("an expense with the vouchers' list right", {"vouchers.list"}, expense);
        const Write voucher = [](LedgerFixture &fx, const Shop &shop) { fx.session->store<VoucherStore>().findWithJoins(shop.voucher); };
        row("a voucher", till, voucher);
        row("a voucher with the vouchers' view right", {"vouchers.view"}, voucher, QString());
        // Vouchers and expenses are tested against each other in both directions, so a mix-up of
        // the two would show in either block.
        row("a voucher with the expenses' view right", {"expenses.view"}, voucher);
        const Write movement = [](LedgerFixture &fx, const Shop &shop) {
            fx.session->store<StockMovementStore>().findWithJoins(shop.movement);
        };
        row("a stock movement", till, movement);
        // A list right opens the single record here, as it does for an expense.
        row("a stock movement with its list's right", {"stock_movements.list"}, movement, QString());
        row("a stock movement with the products' list right", {"products.list"}, movement);
        const Write offer = [](LedgerFixture &fx, const Shop &shop) { fx.session->store<OfferStore>().findWithCount(shop.offer); };
        row("an offer", till, offer);
        // An edit right includes reading the offer that is to be edited.
        row("an offer with the offers' edit right", {"offers.edit"}, offer, QString());
        // Also an edit right, but that of the plans, so the kind of right cannot be what decides.
        row("an offer with the plans' edit right", {"installment_plans.edit"}, offer);
        const Write plan = [](LedgerFixture &, const Shop &shop) { InstallmentPlanStore::findWithCounts(shop.plan); };
        row("a plan with its counts", till, plan);
        row("a plan with its counts with the plans' view right", {"installment_plans.view"}, plan, QString());
        row("a plan with its counts with the offers' view right", {"offers.view"}, plan);

        // What one product is made of, for its details and its form.
        const QList<std::pair<const char *, Write>> productParts{
            {"a product's units", [](LedgerFixture &, const Shop &shop) { ProductStore::loadProductUnits(shop.product); }},
            {"a product's variants", [](LedgerFixture &, const Shop &shop) { ProductStore::loadVariants(shop.product); }},
            {"a product's components", [](LedgerFixture &, const Shop &shop) { ProductStore::loadComboItems(shop.product); }},
            {"a product's modifiers", [](LedgerFixture &, const Shop &shop) { ProductStore::loadProductModifierIds(shop.product); }},
            {"a product's plans", [](LedgerFixture &, const Shop &shop) { ProductStore::loadProductInstallmentPlanIds(shop.product); }},
            {"a product's branches", [](LedgerFixture &, const Shop &shop) { ProductStore::loadProductBranchIds(shop.product); }},
            {"a product record", [](LedgerFixture &fx, const Shop &shop) { fx.session->store<ProductStore>().findWithJoins(shop.product); }},
        };
        // Three rows for each of the seven reads, 21 in all. The details of a product are loaded
        // through separate methods, and one that lacked its check would give away its part.
        for (const auto &[name, read] : productParts) {
            row(name, till, read);
            row(qPrintable(QString::fromLatin1(name) + " in its details"), {"products.view"}, read, QString());
            // The catalogue shows products as well, but its right does not reach into a product's
            // parts.
            row(qPrintable(QString::fromLatin1(name) + " with the catalogue's right"), {"catalog.view"}, read);
        }
        const Write components = [](LedgerFixture &, const Shop &) { ProductStore::loadComponentProducts(); };
        row("a combo's candidate components", till, components);
        // Choosing components belongs to the form and not to the details, so the create right
        // opens the list while products.view in the next row does not.
        row("a combo's candidate components in the product form", {"products.create"}, components, QString());
        row("a combo's candidate components with the products' view right", {"products.view"}, components);

        const Write tiers = [](LedgerFixture &fx, const Shop &shop) { fx.session->store<OfferStore>().loadOfferTiers(shop.offer); };
        // Kept apart from the tiers because its rights are wider: offers.assign opens the products
        // below.
        const Write offerProducts = [](LedgerFixture &fx, const Shop &shop) {
            fx.session->store<OfferStore>().loadAssignedProducts(shop.offer);
        };
        row("an offer's tiers", till, tiers);
        row("an offer's products", till, offerProducts);
        row("an offer's branches", till,
            [](LedgerFixture &fx, const Shop &shop) { fx.session->store<OfferStore>().loadAssignedBranchIds(shop.offer); });
        row("an offer's tiers in its details", {"offers.view"}, tiers, QString());
        // Whoever assigns products to an offer has to see which ones are assigned already.
        row("an offer's products with the assigning right", {"offers.assign"}, offerProducts, QString());
        // The answer consists of products, but it is the offer that is being read, so the
        // products' right does not count.
        row("an offer's products with the products' right", {"products.list"}, offerProducts);

        const Write planProducts = [](LedgerFixture &, const Shop &shop) { InstallmentPlanStore::loadAssignedProducts(shop.plan); };
        row("a plan's products", till, planProducts);
        // The ids come from a method of their own and therefore need a refusal of their own.
        row("a plan's product ids", till, [](LedgerFixture &, const Shop &shop) { InstallmentPlanStore::loadAssignedProductIds(shop.plan); });
        row("a plan's products with the plans' edit right", {"installment_plans.edit"}, planProducts, QString());
        // Plans and offers are both assigned to products, which makes their edit rights easy to
        // confuse; this row keeps them apart.
        row("a plan's products with the offers' edit right", {"offers.edit"}, planProducts);

        const Write printers = [](LedgerFixture &fx, const Shop &) { fx.session->store<CategoryPrinterStore>().paginate(1); };
        // The shop holds no category printer, and the result is not looked at: these rows tell
        // only whether the right was accepted.
        const Write printer = [](LedgerFixture &fx, const Shop &) { fx.session->store<CategoryPrinterStore>().findById(1); };
        row("the category printers", till, printers);
        row("a category printer", till, printer);
        row("the category printers with their list's right", {"category_printers.list"}, printers, QString());
        row("a category printer with their view right", {"category_printers.view"}, printer, QString());
        // The view right opens a single printer, and the list's right without it does not.
        row("a category printer with their list's right alone", {"category_printers.list"}, printer);
        // The till needs the active printers for its kitchen tickets, so this read accepts pos.use
        // where the page and the single record refuse it.
        row("the till's ticket printers", till, [](LedgerFixture &fx, const Shop &) { fx.session->store<CategoryPrinterStore>().listActive(); },
            QString());

        // Asks for role 1 without looking at the answer, so the allowed row depends on the right
        // and not on what that role holds.
        const Write rolesRights = [](LedgerFixture &fx, const Shop &) { RoleStore(*fx.session).permissionsOf(1); };
        row("a role's rights", till, rolesRights);
        row("a role's rights on the roles page", {"roles.list"}, rolesRights, QString());
        // Managing users does not reveal what a role may do, though the rows below show that it
        // does reveal the names of the roles.
        row("a role's rights with the users' right", {"users.list"}, rolesRights);
        const Write roleNames = [](LedgerFixture &fx, const Shop &) { UserStore(*fx.session).loadRoles(); };
        row("the roles of the users page", till, roleNames);
        row("the roles with the users' list right", {"users.list"}, roleNames, QString());
        // Two pages offer the choice of a role, so either page's list right opens the names.
        row("the roles with the representatives' list right", {"representatives.list"}, roleNames, QString());
        const Write userBranches = [](LedgerFixture &fx, const Shop &shop) { UserStore(*fx.session).loadUserBranchIds(shop.owner); };
        row("the owner's branches read", till, userBranches);
        // The user form shows the branches in order to change them, so the edit right includes
        // reading them.
        row("a user's branches read in the user form", {"users.edit"}, userBranches, QString());
        row("a user's branches read with the branches' right", {"branches.list"}, userBranches);

        const Write catalogue = [](LedgerFixture &, const Shop &) { CatalogStore().fetch(false); };
        row("the printed catalogue", till, catalogue);
        // The filters are a separate read and are refused to the till just as the catalogue itself
        // is.
        row("the catalogue's filters", till, [](LedgerFixture &, const Shop &) { CatalogStore().loadFilters(); });
        row("the printed catalogue with its right", {"catalog.view"}, catalogue, QString());
        row("the printed catalogue with the products' right", {"products.list"}, catalogue);

        const Write plans = [](LedgerFixture &fx, const Shop &) { fx.session->store<InstallmentPlanStore>().paginate(); };
        row("the plans page", till, plans);
        row("the plans page with its right", {"installment_plans.list"}, plans, QString());
        row("the plans the till offers", till, [](LedgerFixture &fx, const Shop &shop) {
            // Both reads have to return something, which rests on the active plan and its one item
            // from fill(). The page of plans stays closed to the till, while what it offers at
            // checkout is open.
            if (fx.session->store<InstallmentPlanStore>().listActive().isEmpty()
                || InstallmentPlanStore::loadPayments(shop.plan).isEmpty())
                throw AppError("none", "NONE");
        }, QString());
    }

    // QFETCH takes its values from the table of the slot that is running, so the shared body sees
    // the rows of guardedReads_data() here.
    void guardedReads() { guardedWrites(); }

    // The sales list's read refused tells the user why in their language.
    void saleReadRefusalIsTranslated()
    {
        LedgerFixture fx;
        Shop shop;
        shop.fill();
        // The fixture's user has to leave before the cashier signs in, since it is the cashier's
        // rights the read must be judged by.
        fx.session->auth().logout();
        fx.signInCashier({"home.view"});
        // Runs the read and keeps its refusal, so that the English text and the presence of a
        // translation can be checked separately.
        const RefusalText refusal = RefusalText::of([&] { SaleRecords::findWithJoins(shop.sale); });
        QCOMPARE(refusal.en, QStringLiteral("You do not have permission to perform this action"));
        QVERIFY(refusal.translated());
    }

    // A receipt, a reprint or a kitchen ticket refused tells the user why in their language.
    void receiptReadRefusalIsTranslated_data()
    {
        QTest::addColumn<SaleRead>("read");
        // The lambda drops the result; the slot below looks only at the refusal.
        QTest::newRow("the sale") << SaleRead([](qint64 id) { SaleDocumentLoader::sale(id); });
        QTest::newRow("its lines") << SaleRead([](qint64 id) { SaleDocumentLoader::items(id); });
    }

    void receiptReadRefusalIsTranslated()
    {
        QFETCH(SaleRead, read);
        LedgerFixture fx;
        Shop shop;
        shop.fill();
        fx.session->auth().logout();
        // Neither of the two rights opens a stored sale, as the table of reads shows for
        // home.view.
        fx.signInCashier({"home.view", "products.list"});
        const RefusalText refusal = RefusalText::of([&] { read(shop.sale); });
        QCOMPARE(refusal.en, QStringLiteral("You do not have permission to perform this action"));
        QVERIFY(refusal.translated());
        fx.session->auth().logout(); // nobody signed in: refused as well
        // The same wording is expected with nobody signed in, so a missing user is treated as a
        // user without rights and not as an error of another kind.
        QCOMPARE(RefusalText::of([&] { read(shop.sale); }).en, QStringLiteral("You do not have permission to perform this action"));
    }

    void guardedWrites()
    {
        QFETCH(QStringList, rights);
        QFETCH(Write, write);
        QFETCH(QString, code);
        LedgerFixture fx;
        Translator::instance().setLocale("en"); // the sheets' headers in English
        Shop shop;
        shop.fill();
        fx.session->auth().logout();
        // The rights of the row are given to a newly signed-in cashier, and the shop is complete
        // by then, so the cashier has no part in preparing it.
        fx.signInCashier(rights);
        // With nobody signed in, refusals would come as well, and the refused rows would pass for
        // the wrong reason.
        QVERIFY(fx.session->auth().isLoggedIn());
        // Taken after signing in, so that anything signing in itself writes is not blamed on the
        // call under test.
        const QStringList before = everyRow();

        // Stays empty when the call returns normally, which is the answer allowed rows expect.
        // Only an AppError is turned into a code; an exception of another type leaves this slot
        // and fails the test.
        QString answered;
        try {
            write(fx, shop);
        } catch (const AppError &error) {
            answered = error.code();
        }
        QCOMPARE(answered, code);
        // Allowed writes are meant to change rows, so the comparison is made for refusals alone.
        // It matters because a store could change something first and refuse afterwards: the code
        // would be right and the data not.
        if (!code.isEmpty()) {
            QCOMPARE(everyRow(), before);
            // The comparison above sees the database only, so a passphrase written to disk has to
            // be looked for separately.
            QVERIFY(!QFile::exists(BackupPassphrase::filePath()));
        }
    }
};

// No widgets are shown, so an application without a user interface is enough.
QTEST_GUILESS_MAIN(TestStoreRights)
#include "tst_StoreRights.moc"
