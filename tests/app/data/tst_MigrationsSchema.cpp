// The finished schema with foreign keys on: referential actions, checks, case-insensitive
// uniques and defaults that the stores rely on. Every row runs on the seeded database inside
// a transaction that is rolled back afterwards.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "host/sql/SqlError.h"
#include "support/TestDataDir.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// The three texts are how SQLite's own constraint messages begin. rules() compares them as
// prefixes, because SQLite goes on to name the column or check, as in "UNIQUE constraint failed:
// categories.name". The match is case-sensitive, so the wording has to stay exactly as SQLite
// prints it.
const QString kRefused = QStringLiteral("FOREIGN KEY constraint failed");
const QString kChecked = QStringLiteral("CHECK constraint failed");
const QString kUnique = QStringLiteral("UNIQUE constraint failed");

// Adds one data row for rules(). The values are streamed in the order in which rules_data()
// declares its columns; all five are QString, so QtTest's type check would not notice two of them
// swapped. Leaving out check and expected gives empty strings, and rules() then runs no query
// after the statement.
void addRule(const char *name, const QString &setup, const QString &statement, const QString &error,
             const QString &check = {}, const QString &expected = {})
{
    QTest::newRow(name) << setup << statement << error << check << expected;
}

} // namespace

// QtTest drives the private slots: initTestCase() once, then init(), the test function and
// cleanup() for each data row, and cleanupTestCase() at the end. Rows therefore share the migrated
// schema and the connection but none of each other's data, and may use the same ids, such as
// product 9, again and again.
class TestMigrationsSchema : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataDir> m_dir;
    // BEGIN, the seed, the tested statement, the check query and ROLLBACK all go through this one
    // connection. They have to, because uncommitted rows are visible only to the connection that
    // wrote them.
    std::shared_ptr<QueuedConnection> m_db;
    // Text of the seed script, read from disk once and executed again before each data row, since
    // the rollback removes the seeded rows as well.
    QString m_seed;

    // Returns the first column of the first row as text. No row at all gives an empty string, so a
    // check aimed at a row that has vanished fails against its non-empty expected value instead of
    // passing by accident. SQL truth values arrive as "1" or "0".
    QString scalar(const QString &sql)
    {
        const SqlRows rows = m_db->select(sql);
        return rows.isEmpty() ? QString() : rows.first().value(0).toString();
    }

private slots:
    // Migrates first and opens the connection for the tests afterwards, so the rows meet the
    // finished schema. The seed is only loaded into memory here; running it outside a transaction
    // would leave its rows behind and make the next run of the same script collide with them.
    void initTestCase()
    {
        m_dir = std::make_unique<TestDataDir>();
        MigrationRunner::migrate();
        m_db = QueryBuilder::open();
        // The fixtures directory is a macro holding a string literal, which the compiler joins
        // with the path that follows it.
        QFile seed(QStringLiteral(QUVENDA_FIXTURES_DIR "/migrations/schema_seed.sql"));
        // A failure in initTestCase() makes QtTest skip the test functions, so a missing seed file
        // shows up as one clear error and not as a long list of failed rows.
        QVERIFY(seed.open(QIODevice::ReadOnly));
        m_seed = QString::fromUtf8(seed.readAll());
    }
    // Drops the connection before the directory object, the reverse of the order in which they
    // were created. m_db is a shared pointer, so this releases only the reference held by the
    // class.
    void cleanupTestCase()
    {
        m_db.reset();
        m_dir.reset();
    }
    void init()
    {
        m_db->execute("BEGIN");
        m_db->runScript(m_seed);
    }
    // QtTest calls this after a failed row too. A refused constraint by default undoes only its
    // own statement in SQLite and leaves the transaction open, so there is still something to roll
    // back after the rows that expect an error.
    void cleanup() { m_db->execute("ROLLBACK"); }

    // A row reads as: run setup, run statement, compare the error, then compare the result of
    // check with expected. Setup holds what must work beforehand, and statement is the only part
    // whose failure is examined.
    void rules_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error"); // empty: the statement must succeed
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");

        // --- catalogue ---------------------------------------------------------------------
        addRule("deleting a category clears its products", "", "DELETE FROM categories", "",
                "SELECT category_id IS NULL FROM products WHERE id = 1", "1");
        // coalesce() returns the first value that is not NULL, so the result is NULL only when all
        // four references were cleared. One left in place turns the answer into 0.
        addRule("deleting unit, tax rate, brand and warranty clears the product", "",
                "DELETE FROM units; DELETE FROM tax_rates; DELETE FROM brands; DELETE FROM warranties", "",
                "SELECT coalesce(unit_id, tax_rate_id, brand_id, warranty_id) IS NULL FROM products WHERE id = 1", "1");
        // Two fresh products with fixed ids that the later inserts can name. Nothing refers to
        // them yet, so when deleting 9 is refused, the one line added by the row is the cause. The
        // text ends in a semicolon because further statements are appended to it.
        const QString tea = "INSERT INTO products (id, name) VALUES (9, 'Tea'), (10, 'Tea set');";
        // The refusal has to come from the DELETE itself. A constraint deferred until commit would
        // never be reported here, because the transaction ends in ROLLBACK.
        addRule("a product with a sale line cannot be deleted",
                tea + "INSERT INTO sale_items (sale_id, product_id) VALUES (1, 9)", "DELETE FROM products WHERE id = 9",
                kRefused);
        addRule("a product with a purchase line cannot be deleted",
                tea + "INSERT INTO purchase_items (purchase_id, product_id) VALUES (1, 9)",
                "DELETE FROM products WHERE id = 9", kRefused);
        addRule("a product with a sales return line cannot be deleted",
                tea + "INSERT INTO sale_return_items (sale_return_id, product_id) VALUES (1, 9)",
                "DELETE FROM products WHERE id = 9", kRefused);
        // Inserts the return document before its line, because with foreign keys on the line needs
        // an existing parent.
        addRule("a product with a purchase return line cannot be deleted",
                tea + "INSERT INTO purchase_returns (id) VALUES (1);"
                      "INSERT INTO purchase_return_items (purchase_return_id, product_id) VALUES (1, 9)",
                "DELETE FROM products WHERE id = 9", kRefused);
        // Product 9 is the component here and "Tea set", 10, is the combo. The direction matters:
        // a product used inside a combo is protected, while the next row shows that a deleted
        // combo takes its own component list with it.
        addRule("a combo component cannot be deleted",
                tea + "INSERT INTO product_combo_items (combo_product_id, component_product_id) VALUES (10, 9)",
                "DELETE FROM products WHERE id = 9", kRefused);
        // Gives product 9 one dependent of each kind and adds up what is left after the delete.
        // Counts cannot be negative, so the sum is 0 only if every term is. The cascade runs two
        // levels deep: variant 10 goes through parent_id, and its attribute row goes with it. The
        // last term counts offer 2 only while it still points at a product, so a cleared reference
        // adds nothing.
        addRule("deleting a product takes its own rows",
                "INSERT INTO products (id, name, product_type) VALUES (9, 'Shirt', 'variation');"
                "INSERT INTO products (id, name, product_type, parent_id) VALUES (10, 'Shirt red', 'variation', 9);"
                "INSERT INTO product_variant_attributes (product_id, attribute_id, attribute_value_id) VALUES (10, 1, 1);"
                "INSERT INTO product_units (product_id, factor) VALUES (9, 12);"
                "INSERT INTO product_branches (product_id, branch_id) VALUES (9, 2);"
                "INSERT INTO product_combo_items (combo_product_id, component_product_id) VALUES (9, 1);"
                "INSERT INTO product_modifiers (product_id, modifier_id) VALUES (9, 1);"
                "INSERT INTO product_offers (offer_id, product_id) VALUES (1, 9);"
                "INSERT INTO stock_movements (product_id, quantity) VALUES (9, 3);"
                "INSERT INTO installment_plan_products (plan_id, product_id) VALUES (1, 9);"
                "INSERT INTO offers (id, name, offer_type, get_product_id) VALUES (2, 'Gift', 'buy_product_get_product', 9)",
                "DELETE FROM products WHERE id = 9", "",
                "SELECT (SELECT count(*) FROM products WHERE id IN (9, 10)) + (SELECT count(*) FROM product_units "
                "WHERE product_id = 9) + (SELECT count(*) FROM product_branches WHERE product_id = 9) + (SELECT "
                "count(*) FROM product_combo_items WHERE combo_product_id = 9) + (SELECT count(*) FROM "
                "product_modifiers WHERE product_id = 9) + (SELECT count(*) FROM product_offers WHERE product_id = 9) "
                "+ (SELECT count(*) FROM stock_movements WHERE product_id = 9) + (SELECT count(*) FROM "
                "product_variant_attributes WHERE product_id = 10) + (SELECT count(*) FROM installment_plan_products "
                "WHERE product_id = 9) + (SELECT count(*) FROM offers WHERE id = 2 AND get_product_id IS NOT NULL)",
                "0");
        // Protects from the other side than the row above: deleting a variant takes its attribute
        // rows along, but a value that a variant still uses cannot be removed from under it.
        addRule("a variation value in use cannot be deleted",
                "INSERT INTO products (id, name, product_type) VALUES (9, 'Shirt red', 'variation');"
                "INSERT INTO product_variant_attributes (product_id, attribute_id, attribute_value_id) VALUES (9, 1, 1)",
                "DELETE FROM variation_attribute_values WHERE id = 1", kRefused);
        addRule("deleting an unused attribute takes its values", "", "DELETE FROM variation_attributes", "",
                "SELECT count(*) FROM variation_attribute_values", "0");
        // Only product_id is given, so the rest comes from column defaults, and the highest id
        // picks the new row out from the seeded ones. SQLite writes a real zero as "0.0" and an
        // integer zero as "0", so the text also pins the storage type. One NULL column would make
        // the whole concatenation NULL.
        addRule("stock movement defaults", "", "INSERT INTO stock_movements (product_id) VALUES (1)", "",
                "SELECT branch_id || ' ' || type || ' ' || quantity || ' ' || unit_cost FROM stock_movements "
                "ORDER BY id DESC LIMIT 1",
                "1 in 0.0 0.0");
        addRule("offer defaults", "", "INSERT INTO offers (name) VALUES ('New')", "",
                "SELECT offer_type || ' ' || value || ' ' || is_active FROM offers ORDER BY id DESC LIMIT 1",
                "percentage_discount 0.0 1");

        // --- branches ----------------------------------------------------------------------
        const QList<QPair<const char *, QString>> branchRows{
            {"a branch with stock movements cannot be deleted",
             "INSERT INTO stock_movements (branch_id, product_id) VALUES (2, 1)"},
            {"a branch with shifts cannot be deleted", "INSERT INTO shifts (branch_id, start_time) VALUES (2, '2024-01-02')"},
            {"a branch with expenses cannot be deleted", "INSERT INTO expenses (branch_id, title) VALUES (2, 'Water')"},
            {"a branch with scales cannot be deleted",
             "INSERT INTO digital_scales (branch_id, name, prefix) VALUES (2, 'Deli', '21')"},
            {"a branch with kitchen printers cannot be deleted",
             "INSERT INTO category_printers (branch_id, printer_name) VALUES (2, 'Kitchen')"},
            {"a branch with message rows cannot be deleted",
             "INSERT INTO whatsapp_messages (branch_id, profile) VALUES (2, 'main')"},
            {"a branch with sales cannot be deleted", "INSERT INTO sales (branch_id) VALUES (2)"},
            {"a branch with vouchers cannot be deleted",
             "INSERT INTO vouchers (branch_id, type, payable_type) VALUES (2, 'receipt', 'sale')"},
        };
        // Each setup adds a single row to branch 2. The row after this loop deletes the same
        // branch without any setup and succeeds, which shows that nothing in the seed blocks it
        // and that the refusals here come from the added row.
        for (const auto &[name, setup] : branchRows)
            addRule(name, setup, "DELETE FROM branches WHERE id = 2", kRefused);
        // The counts cover whole tables, not just branch 2, so the expected 0 holds only while the
        // seed's rows in them all belong to that branch. Seeding an assignment or setting for
        // another branch would break this row. Users are not deleted, they only lose their default
        // branch.
        addRule("deleting a branch takes its assignments and settings", "", "DELETE FROM branches WHERE id = 2", "",
                "SELECT (SELECT count(*) FROM product_branches) + (SELECT count(*) FROM offer_branches) + (SELECT "
                "count(*) FROM branch_settings) + (SELECT count(*) FROM branch_user) + (SELECT count(*) FROM users "
                "WHERE default_branch_id IS NOT NULL)",
                "0");

        // --- checks ------------------------------------------------------------------------
        const QList<QPair<const char *, QString>> checkRows{
            {"offer type outside the list", "INSERT INTO offers (name, offer_type) VALUES ('x', 'magic')"},
            {"offer reward type outside the list", "INSERT INTO offers (name, reward_type) VALUES ('x', 'half')"},
            {"offer discount kind outside the list", "INSERT INTO offers (name, discount_kind) VALUES ('x', 'odd')"},
            {"offer tier discount type", "INSERT INTO offer_tiers (offer_id, discount_type) VALUES (1, 'odd')"},
            {"product type", "INSERT INTO products (name, product_type) VALUES ('x', 'bundle')"},
            {"product expiry unit", "INSERT INTO products (name, expire_after_type) VALUES ('x', 'weeks')"},
            {"warranty duration unit", "INSERT INTO warranties (name, duration_type) VALUES ('x', 'weeks')"},
            {"stock movement direction", "INSERT INTO stock_movements (product_id, type) VALUES (1, 'moved')"},
            {"contact type", "INSERT INTO contacts (type, name) VALUES ('employee', 'x')"},
            {"contact commission type", "INSERT INTO contacts (name, commission_type) VALUES ('x', 'fixed')"},
            {"shift status", "INSERT INTO shifts (start_time, status) VALUES ('2024-01-02', 'paused')"},
            {"table status", "INSERT INTO tables (name, status) VALUES ('x', 'reserved')"},
            {"expense payment method", "INSERT INTO expenses (title, payment_method) VALUES ('x', 'cheque')"},
            {"message status", "INSERT INTO whatsapp_messages (profile, status) VALUES ('x', 'queued')"},
            {"payment document kind", "INSERT INTO payments (payable_type, payable_id, direction) VALUES ('expense', 1, 'in')"},
            {"payment direction", "INSERT INTO payments (payable_type, payable_id, direction) VALUES ('sale', 1, 'both')"},
            {"voucher on deferred payment",
             "INSERT INTO vouchers (type, payable_type, payment_method) VALUES ('receipt', 'sale', 'deferred')"},
            {"voucher type", "INSERT INTO vouchers (type, payable_type) VALUES ('refund', 'sale')"},
            {"voucher status", "INSERT INTO vouchers (type, payable_type, status) VALUES ('receipt', 'sale', 'void')"},
            {"sale status", "INSERT INTO sales (status) VALUES ('void')"},
            {"purchase status", "INSERT INTO purchases (status) VALUES ('ordered')"},
        };
        // The prefix does not tell which check refused the row, so a statement should break just
        // one rule. The two payment rows show how: one pairs the bad kind 'expense' with the valid
        // direction 'in', the other pairs the valid kind 'sale' with the bad direction 'both'.
        // Required columns have to be filled in too, or SQLite reports NOT NULL instead.
        for (const auto &[name, statement] : checkRows)
            addRule(name, "", statement, kChecked);

        // --- uniques -----------------------------------------------------------------------
        const QList<QPair<const char *, QString>> uniqueRows{
            {"category names ignore case", "INSERT INTO categories (name) VALUES ('drinks')"},
            {"unit names ignore case", "INSERT INTO units (name) VALUES ('PIECE')"},
            {"tax rate names ignore case", "INSERT INTO tax_rates (name) VALUES ('vat')"},
            {"brand names ignore case", "INSERT INTO brands (name) VALUES ('ACME')"},
            {"warranty names ignore case", "INSERT INTO warranties (name) VALUES ('one YEAR')"},
            {"attribute names ignore case", "INSERT INTO variation_attributes (name) VALUES ('colour')"},
            {"expense category names ignore case", "INSERT INTO expense_categories (name) VALUES ('RENT')"},
            {"attribute values ignore case within the attribute",
             "INSERT INTO variation_attribute_values (attribute_id, value) VALUES (1, 'red')"},
            {"product barcodes ignore case", "INSERT INTO products (name, barcode) VALUES ('x', 'abc123')"},
            {"product SKUs ignore case", "INSERT INTO products (name, sku) VALUES ('x', 'cola-1')"},
            {"unit barcodes ignore case", "INSERT INTO product_units (product_id, barcode) VALUES (1, 'pack6')"},
            {"user names ignore case", "INSERT INTO users (name, username, password) VALUES ('x', 'SARA', 'x')"},
            {"user e-mails ignore case",
             "INSERT INTO users (name, email, password) VALUES ('x', 'Sara@Example.COM', 'x')"},
            {"role names", "INSERT INTO roles (name) VALUES ('Cashier')"},
            {"contact numbers within a type", "INSERT INTO contacts (type, name, contact_number) VALUES ('customer', 'x', 1)"},
            {"invoice numbers", "INSERT INTO sales (invoice_number) VALUES (1)"},
            {"one commission row per partner and sale",
             "INSERT INTO sale_partners (sale_id, partner_id) VALUES (1, 3)"},
            {"scale names within a branch ignore case",
             "INSERT INTO digital_scales (name, prefix) VALUES ('Deli', '21'); "
             "INSERT INTO digital_scales (name, prefix) VALUES ('DELI', '22')"},
            {"scale prefixes within a branch",
             "INSERT INTO digital_scales (name, prefix) VALUES ('Deli', '21'); "
             "INSERT INTO digital_scales (name, prefix) VALUES ('Meat', '21')"},
            {"kitchen printers within a branch",
             "INSERT INTO category_printers (printer_name) VALUES ('Kitchen'); "
             "INSERT INTO category_printers (printer_name) VALUES ('Kitchen')"},
        };
        // Most of these collide with a seeded row, so changing a name, barcode or number in the
        // seed can make them pass the insert. The scale and printer rows bring both halves
        // themselves: the first insert must succeed and the second must fail. The scale rows vary
        // one column at a time, names differing only in case with prefixes 21 and 22, then
        // different names with prefix 21 twice.
        for (const auto &[name, statement] : uniqueRows)
            addRule(name, "", statement, kUnique);
        // Counterpart to the refused 'red' under attribute 1: the same value is accepted under
        // attribute 2, because uniqueness covers the attribute and the value together.
        addRule("attribute values may repeat across attributes", "INSERT INTO variation_attributes (id, name) VALUES (2, 'Size')",
                "INSERT INTO variation_attribute_values (attribute_id, value) VALUES (2, 'red')", "");
        // SQLite treats NULLs as distinct from each other in a unique index, so products without a
        // barcode do not block one another.
        addRule("products may both lack a barcode", "", "INSERT INTO products (name) VALUES ('a'), ('b')", "");
        // Barcodes are unique within products and within product_units, but not across the two.
        // Code that looks a barcode up in both tables can therefore get a match from each.
        addRule("a unit barcode may equal a product barcode", "",
                "INSERT INTO product_units (product_id, barcode) VALUES (1, 'ABC123')", "");
        // Neither insert gives a username or an e-mail, so this covers missing values in both
        // unique columns.
        addRule("users may both lack an e-mail", "",
                "INSERT INTO users (name, password) VALUES ('a', 'x'), ('b', 'x')", "");
        // Numbers are unique per contact type. The first two contacts share the default type but
        // have no number, and the other two share number 2 under different types.
        addRule("contacts without numbers and of other types never collide", "",
                "INSERT INTO contacts (name) VALUES ('a'), ('b'); "
                "INSERT INTO contacts (type, name, contact_number) VALUES ('supplier', 'c', 2), ('customer', 'd', 2)", "");
        // Repeats the combinations that are refused within a branch, this time split between the
        // default branch and branch 2. 'Deli' and 'deli' with prefix 21 may both exist because the
        // branch is part of the key.
        addRule("scales and printers of other branches may share names", "",
                "INSERT INTO digital_scales (name, prefix) VALUES ('Deli', '21'); "
                "INSERT INTO digital_scales (branch_id, name, prefix) VALUES (2, 'deli', '21'); "
                "INSERT INTO category_printers (printer_name) VALUES ('Kitchen'); "
                "INSERT INTO category_printers (branch_id, printer_name) VALUES (2, 'Kitchen')", "");

        // --- documents ---------------------------------------------------------------------
        addRule("deleting a sale takes its lines, offers, partners and contracts", "", "DELETE FROM sales WHERE id = 1",
                "",
                "SELECT ((SELECT count(*) FROM sale_items) + (SELECT count(*) FROM sale_offers) + (SELECT count(*) "
                "FROM sale_partners) + (SELECT count(*) FROM installment_contracts) + (SELECT count(*) FROM "
                "installment_contract_items)) || ' ' || (SELECT sale_id IS NULL FROM sale_returns) || (SELECT "
                "sale_item_id IS NULL FROM sale_return_items) || (SELECT sale_id IS NULL FROM whatsapp_messages)",
                "0 111");
        // Each digit answers one question: 1, the returned line lost its reference; 0, no contract
        // is left. The form also tells clearing from deleting. If the returned line itself had
        // gone, its subquery would yield NULL, the whole concatenation would become NULL, and
        // scalar() would not return "10".
        addRule("deleting a sale line clears the returned line and takes its contract", "",
                "DELETE FROM sale_items WHERE id = 1", "",
                "SELECT (SELECT sale_item_id IS NULL FROM sale_return_items) || (SELECT count(*) FROM "
                "installment_contracts)",
                "10");
        // Reads as 1, the sale line's offer reference is cleared; 1, the sale's offer record has
        // lost its link but still holds the type and the discount of 1; 0, the offer's product and
        // branch assignments are gone.
        addRule("deleting an offer keeps what the sale recorded", "", "DELETE FROM offers WHERE id = 1", "",
                "SELECT (SELECT offer_id IS NULL FROM sale_items) || (SELECT offer_id IS NULL AND offer_type = "
                "'percentage_discount' AND discount_amount = 1 FROM sale_offers) || ((SELECT count(*) FROM "
                "product_offers) + (SELECT count(*) FROM offer_branches))",
                "110");
        // Payments refer to vouchers through voucher_id and hold them in place. The next row
        // empties payments first and the same delete then goes through, so the payments are the
        // only obstacle.
        addRule("a voucher with payments cannot be deleted", "", "DELETE FROM vouchers WHERE id = 1", kRefused);
        addRule("a voucher without payments can be deleted", "DELETE FROM payments", "DELETE FROM vouchers WHERE id = 1",
                "", "SELECT count(*) FROM vouchers", "0");
        // Gives only an identifying or required column for each document, so the statuses come
        // from defaults. They differ by kind: a sale starts as completed, a purchase as draft and
        // a voucher as active, paid in cash. The explicit numbers and ids let the check find the
        // new rows beside the seeded ones.
        addRule("document defaults", "",
                "INSERT INTO sales (invoice_number) VALUES (2); INSERT INTO purchases (id) VALUES (2); "
                "INSERT INTO vouchers (id, type, payable_type) VALUES (2, 'payment', 'purchase')",
                "",
                "SELECT (SELECT status FROM sales WHERE invoice_number = 2) || ' ' || (SELECT status FROM purchases "
                "WHERE id = 2) || ' ' || (SELECT status || ' ' || payment_method FROM vouchers WHERE id = 2)",
                "completed draft active cash");

        // --- people --------------------------------------------------------------------------
        addRule("deleting a user keeps the documents and the cashier's name", "", "DELETE FROM users WHERE id = 1", "",
                "SELECT (SELECT cashier_id IS NULL AND cashier_name = 'Sara' FROM sales) || (SELECT user_id IS NULL "
                "FROM shifts) || (SELECT cashier_id IS NULL FROM sale_returns) || (SELECT cashier_id IS NULL FROM "
                "payments) || (SELECT cashier_id IS NULL FROM vouchers) || (SELECT count(*) FROM branch_user)",
                "111110");
        // The five digits stand for the sale, the return, the payment, the voucher and the
        // message, in that order. All of them must survive with the contact set to NULL; a deleted
        // document would turn the result into NULL.
        addRule("deleting a customer clears the references", "", "DELETE FROM contacts WHERE id = 1", "",
                "SELECT (SELECT customer_id IS NULL FROM sales) || (SELECT customer_id IS NULL FROM sale_returns) || "
                "(SELECT contact_id IS NULL FROM payments) || (SELECT contact_id IS NULL FROM vouchers) || (SELECT "
                "contact_id IS NULL FROM whatsapp_messages)",
                "11111");
        // Contact 3 is left out because it is the sale's partner, whose commission rows are
        // deleted and not cleared, as the next row checks. The sale gives a single digit for
        // delivery and marketer together, so both must be NULL for a 1.
        addRule("deleting supplier, delivery agent and marketer clears the references", "",
                "DELETE FROM contacts WHERE id IN (2, 4, 5)", "",
                "SELECT (SELECT delivery_id IS NULL AND marketer_id IS NULL FROM sales) || (SELECT supplier_id IS "
                "NULL FROM purchases) || (SELECT supplier_id IS NULL FROM expenses)",
                "111");
        addRule("deleting a partner takes its commission rows", "", "DELETE FROM contacts WHERE id = 3", "",
                "SELECT count(*) FROM sale_partners", "0");
        // Two different actions on one delete: the user stays with role_id set to NULL, the first
        // digit, while the role's grants disappear, the second.
        addRule("deleting a role clears its users and takes its grants", "", "DELETE FROM roles", "",
                "SELECT (SELECT role_id IS NULL FROM users) || (SELECT count(*) FROM role_has_permissions)", "10");
        addRule("deleting a permission takes it from every role", "", "DELETE FROM permissions", "",
                "SELECT count(*) FROM role_has_permissions", "0");

        // --- the rest ------------------------------------------------------------------------
        addRule("deleting an expense category clears its expenses", "", "DELETE FROM expense_categories", "",
                "SELECT category_id IS NULL FROM expenses", "1");
        // In SQLite || binds tighter than +, so the sum needs its own parentheses. With both
        // counts 0 and the contract test 1, the result is "01"; without them it would be 0 + '01',
        // which is 1. The contract keeps its own copy of the plan name, so 'Six months' remains
        // readable after plan_id is cleared.
        addRule("deleting an installment plan keeps contracts made from it", "", "DELETE FROM installment_plans", "",
                "SELECT ((SELECT count(*) FROM installment_plan_items) + (SELECT count(*) FROM "
                "installment_plan_products)) || (SELECT plan_id IS NULL AND plan_name = 'Six months' FROM "
                "installment_contracts)",
                "01");
        // updated_at stays NULL until something sets it, so code that reads or sorts by it has to
        // cope with NULL on a new plan. created_at is filled by default.
        addRule("a new installment plan has no updated_at", "", "INSERT INTO installment_plans (name) VALUES ('Twelve')",
                "", "SELECT updated_at IS NULL AND created_at IS NOT NULL FROM installment_plans ORDER BY id DESC LIMIT 1",
                "1");
        // Zeta takes id 2 and is deleted, and Eta must still get 3. SQLite's plain rowid choice,
        // the highest existing id plus one, would hand out 2 again. The rollback also restores the
        // id counter, which keeps the expected 3 stable whatever rows ran before.
        addRule("ids are never reused", "",
                "INSERT INTO brands (name) VALUES ('Zeta'); DELETE FROM brands WHERE name = 'Zeta'; "
                "INSERT INTO brands (name) VALUES ('Eta')",
                "", "SELECT id FROM brands WHERE name = 'Eta'", "3");
        // Inserts two rows with one statement, so a default evaluated once per statement would
        // show up as a duplicate. count(DISTINCT uuid) skips NULLs while count(*) does not, so a
        // missing uuid fails as well. The length 36 is the usual text form, 32 hex digits and 4
        // hyphens.
        addRule("every row gets its own uuid", "", "INSERT INTO tables (name) VALUES ('T2'), ('T3')", "",
                "SELECT count(DISTINCT uuid) = count(*) AND min(length(uuid)) = 36 FROM tables", "1");
    }
    void rules()
    {
        QFETCH(QString, setup);
        QFETCH(QString, statement);
        QFETCH(QString, error);
        QFETCH(QString, check);
        QFETCH(QString, expected);

        // Runs outside the try block on purpose of the result: an error in the setup leaves the
        // function as an exception and cannot be mistaken for the refusal that the row expects.
        if (!setup.isEmpty())
            m_db->runScript(setup);
        QString failure;
        // Only an SqlError is turned into text. When nothing is thrown failure stays empty, and
        // that is how the code below recognises success.
        try {
            m_db->runScript(statement);
        } catch (const SqlError &sqlError) {
            failure = sqlError.message();
        }
        // An empty error demands success and prints the database's message if there was one.
        // Otherwise a statement that went through also fails the row, since an empty failure does
        // not start with the expected prefix.
        if (error.isEmpty())
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        else
            QVERIFY2(failure.startsWith(error), qPrintable("got: " + failure));
        // Still inside the open transaction, so the query sees the effects of the statement before
        // cleanup() discards them.
        if (!check.isEmpty())
            QCOMPARE(scalar(check), expected);
    }

    // Columns come in the order the stores and the backup rely on; the ones that later
    // migrations added or rebuilt are where that order could slip.
    void columnOrder_data()
    {
        // The expected columns are one string separated by single spaces, the form in which
        // columnOrder() joins the actual names.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");

        // The compiler joins adjacent literals without adding anything, so each piece but the last
        // needs its trailing space. Without it, contact_number and address_line_1 would merge into
        // one name and the row would fail.
        QTest::newRow("contacts") << "contacts"
                                  << "id uuid type name business_name email phone mobile contact_number "
                                     "address_line_1 address_line_2 city state country zip_code balance credit_limit "
                                     "pay_term_number pay_term_type opening_balance opening_balance_type tax_number "
                                     "vat_number accounting_account_id commission_type commission_value is_wholesale "
                                     "is_active created_at updated_at";
        // SQLite's ADD COLUMN can only append, so a column added that way belongs at the end of
        // its list, even after created_at and updated_at. A migration that rebuilds a table is
        // free to choose another order and has to reproduce this one.
        QTest::newRow("sales") << "sales"
                               << "id uuid branch_id invoice_number customer_id cashier_id cashier_name delivery_id "
                                  "table_id shift_id invoice_date status subtotal tax_total discount grand_total "
                                  "paid_amount payment_method notes created_at updated_at marketer_id "
                                  "marketer_commission paid_marketer_commission representative_id "
                                  "representative_commission paid_representative_commission latitude longitude "
                                  "location_accuracy location_source";
        QTest::newRow("sale_returns") << "sale_returns"
                                      << "id uuid branch_id return_number sale_id customer_id cashier_id cashier_name "
                                         "shift_id return_date subtotal tax_total discount grand_total paid_amount "
                                         "payment_method notes created_at updated_at representative_id latitude "
                                         "longitude location_accuracy location_source";
        QTest::newRow("users") << "users"
                               << "id uuid role_id default_branch_id name email username password mobile is_admin "
                                  "is_active avatar token token_expires_at last_login_at created_at updated_at type "
                                  "commission_type commission_value latitude longitude location_accuracy "
                                  "location_source location_updated_at";
        QTest::newRow("products") << "products"
                                  << "id uuid name description sku barcode image category_id unit_id tax_rate_id "
                                     "brand_id warranty_id cost_price sale_price price_includes_tax min_stock_level "
                                     "allow_expiry expire_after_value expire_after_type min_expiry_level allow_stock "
                                     "is_active product_type parent_id created_at updated_at wholesale_price";
        QTest::newRow("product_units") << "product_units"
                                       << "id uuid product_id unit_id factor cost_price sale_price barcode sku sort "
                                          "is_active created_at wholesale_price";
        QTest::newRow("units") << "units" << "id uuid name short_name is_active created_at updated_at is_fraction";
        QTest::newRow("stock_movements") << "stock_movements"
                                         << "id uuid branch_id product_id type quantity reason reference notes "
                                            "source_type source_id packing_date expiry_date occurred_at created_at "
                                            "updated_at unit_cost";
        // Close to sale_return_items below but not interchangeable by position: quantity is the
        // fifth column here and the sixth there, because returned lines also carry sale_item_id.
        // Only this table has offer_id and modifiers.
        QTest::newRow("sale_items") << "sale_items"
                                    << "id uuid sale_id product_id quantity unit_price tax_rate_id discount line_total "
                                       "product_unit_id unit_factor unit_name offer_id modifiers created_at unit_cost";
        QTest::newRow("sale_return_items") << "sale_return_items"
                                           << "id uuid sale_return_id sale_item_id product_id quantity unit_price "
                                              "tax_rate_id discount line_total product_unit_id unit_factor unit_name "
                                              "created_at unit_cost";
        QTest::newRow("payments") << "payments"
                                  << "id uuid branch_id payable_type payable_id contact_id direction amount "
                                     "payment_method notes shift_id cashier_id cashier_name paid_at created_at "
                                     "updated_at voucher_id";
        QTest::newRow("shifts") << "shifts"
                                << "id uuid branch_id shift_number user_id start_time end_time opening_balance "
                                   "total_sales total_sales_refunds net_sales cash_sales_total card_sales_total "
                                   "transfer_sales_total total_expenses total_purchases total_purchases_refunds "
                                   "net_purchases cash_in cash_out status notes created_at updated_at closing_cash";
    }
    void columnOrder()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QStringList actual;
        for (const SqlRow &row : m_db->select("SELECT name FROM pragma_table_info(?)", {table}))
            actual << row.text("name");
        QCOMPARE(actual.join(' '), columns);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMigrationsSchema)
#include "tst_MigrationsSchema.moc"
