#include "app/admin/BranchListStore.h"
#include "app/admin/DigitalScaleStore.h"
#include "app/admin/RoleStore.h"
#include "app/admin/UserStore.h"
#include "app/backups/BackupStore.h"
#include "app/catalog/MasterDataEntity.h"
#include "app/catalog/MasterDataStore.h"
#include "app/catalog/ProductStore.h"
#include "app/catalog/StockMovementStore.h"
#include "app/contacts/ContactListStore.h"
#include "app/contacts/ContactPageKind.h"
#include "app/contacts/ContactSearch.h"
#include "app/contacts/ContactStore.h"
#include "app/core/AppError.h"
#include "app/offers/OfferStore.h"
#include "app/operations/ExpenseCategoryStore.h"
#include "app/operations/ExpenseStore.h"
#include "app/operations/InstallmentPlanListStore.h"
#include "app/operations/ShiftListStore.h"
#include "app/operations/TableStore.h"
#include "app/pos/Cart.h"
#include "app/pos/CheckoutContext.h"
#include "app/pos/SaleCheckout.h"
#include "app/pos/SaleLookup.h"
#include "app/pos/ui/TillPage.h"
#include "app/printing/CategoryPrinterListStore.h"
#include "app/purchases/PurchaseListStore.h"
#include "app/purchases/PurchaseReturnListStore.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportStore.h"
#include "app/sales/SaleListStore.h"
#include "app/sales/SaleReturnStore.h"
#include "app/shell/MenuModel.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/shell/ui/root/SubsystemPages.h"
#include "app/vouchers/VoucherStore.h"
#include "app/whatsapp/WhatsappLogStore.h"
#include "support/ScreenFixture.h"
#include "support/TestShard.h"
#include "support/WidgetTestCase.h"

#include <QAbstractItemView>
#include <QtTest>

#include <functional>
#include <memory>

// Who may open which page, through the real router and outlet: a page is built only for a
// user holding its right (else the no-access page, and nothing of the page runs), and the
// read behind each list page refuses a user without the list's right, so a pushed route or
// a store called directly shows a cashier nothing of the back office.
namespace {

// The read behind a list page: loads its first page and gives the rows it holds.
using ListRead = std::function<qsizetype(PageSession &)>;

template <class Store>
ListRead sessionList()
{
    return [](PageSession &session) {
        Store &store = session.store<Store>();
        store.paginate();
        return store.data().size();
    };
}

template <class Store, class... Args>
ListRead ownList(Args... args)
{
    return [=](PageSession &session) {
        Store store(session, args...);
        store.paginate();
        return store.data().size();
    };
}

// Every list page's read, by route.
QHash<QString, ListRead> listReads()
{
    QHash<QString, ListRead> reads{
        {"users.index", sessionList<UserStore>()},
        {"roles.index", sessionList<RoleStore>()},
        {"representatives.index",
         [](PageSession &session) {
             UserStore store(session);
             store.setUserType(QStringLiteral("representative"));
             store.paginate();
             return store.data().size();
         }},
        {"products.index", sessionList<ProductStore>()},
        {"stock-movements.index", sessionList<StockMovementStore>()},
        {"installment-plans.index", sessionList<InstallmentPlanListStore>()},
        {"offers.index", sessionList<OfferStore>()},
        {"tables.index",
         [](PageSession &) {
             TableStore store;
             store.paginate();
             return store.data().size();
         }},
        {"branches.index", sessionList<BranchListStore>()},
        {"purchases.index", sessionList<PurchaseListStore>()},
        {"purchases-returns.index", sessionList<PurchaseReturnListStore>()},
        {"expenses.index", sessionList<ExpenseStore>()},
        {"expense-categories.index", sessionList<ExpenseCategoryStore>()},
        {"vouchers.index", sessionList<VoucherStore>()},
        {"sales.index", sessionList<SaleListStore>()},
        {"sales-returns.index", sessionList<SaleReturnStore>()},
        {"shifts.index", sessionList<ShiftListStore>()},
        {"digital-scales.index", sessionList<DigitalScaleStore>()},
        {"category-printers.index", sessionList<CategoryPrinterListStore>()},
        {"backups.index",
         [](PageSession &session) {
             BackupStore store(session);
             store.paginate();
             return store.data().size();
         }},
        {"whatsapp.index",
         [](PageSession &session) {
             WhatsappLogStore store(session.settings(), session.branches());
             store.paginate();
             return store.data().size();
         }},
    };
    for (const ContactPageKind &kind : ContactPageKind::all()) {
        const QString type = kind.contactType;
        reads.insert(kind.route, [type](PageSession &session) {
            ContactStore &contacts = session.store<ContactStore>();
            contacts.setContactType(type);
            contacts.paginate();
            ContactListStore store(session, type);
            store.paginate();
            return store.data().size();
        });
    }
    for (const MasterDataEntity &entity : MasterDataEntity::all())
        reads.insert(entity.route, ownList<MasterDataStore>(std::cref(entity)));
    for (const QString &id : Router::REPORT_IDS())
        reads.insert(QStringLiteral("reports.") + id, [id](PageSession &session) {
            ReportStore &store = session.store<ReportStore>();
            store.load(id, {});
            return store.data().size();
        });
    return reads;
}

// Pages every signed-in user may open.
const QStringList openToEveryone{"profile", "menu.index", "welcome"};

// Routes a signed-in user is sent on from (the guard decides where they land).
bool isRedirected(const RouteDef &route)
{
    return route.auth != RouteAuth::Required || !route.redirectTo.isEmpty() || route.name == QLatin1String("home");
}

// What the shop holds before anyone signs in: a row in the lists a cashier must not read.
struct Shop
{
    qint64 product = 0;

    void fill()
    {
        QueryBuilder::table("expenses").insert({{"title", "Owner salary"}, {"amount", 9000}, {"expense_date", "2026-03-01"}});
        QueryBuilder::table("contacts").insert({{"type", "customer"}, {"name", "Salma"}, {"contact_number", 1}, {"is_active", 1}});
        QueryBuilder::table("contacts").insert({{"type", "supplier"}, {"name", "Nile Foods"}, {"contact_number", 1}, {"is_active", 1}});
        product = QueryBuilder::table("products")
                      .insert({{"name", "Tea"}, {"product_type", "single"}, {"sale_price", 5}, {"allow_stock", 0}, {"is_active", 1}})
                      .lastInsertId;
    }
};

// A role holding `permissions`, reusing the permission rows other roles already made.
qint64 addRole(const QString &name, const QStringList &permissions)
{
    const qint64 role = QueryBuilder::table("roles").insert({{"name", name}}).lastInsertId;
    for (const QString &permission : permissions) {
        const SqlRows existing = QueryBuilder::table("permissions").where("name", permission).first();
        const qint64 id = existing.isEmpty() ? QueryBuilder::table("permissions").insert({{"name", permission}}).lastInsertId
                                             : existing.first().toInt("id");
        QueryBuilder::table("role_has_permissions").insert({{"role_id", role}, {"permission_id", id}});
    }
    return role;
}

QString readAnswer(const ListRead &read, PageSession &session, qsizetype *rows = nullptr)
{
    try {
        const qsizetype count = read(session);
        if (rows)
            *rows = count;
        return {};
    } catch (const AppError &error) {
        return error.code();
    }
}

} // namespace

class TestPageRights : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerShellPages();
        registerSubsystemPages();
    }

    // A page names the right of its menu entry, and every page a signed-in user reaches
    // names one unless it is open to everyone.
    void everyPageNamesItsRight()
    {
        for (const RouteDef &route : Router::routes()) {
            if (!Router::pageFactory(route.name))
                continue;
            const QStringList menu = MenuModel::rightsOf(route.name);
            if (!menu.isEmpty())
                QVERIFY2(Router::pageRights(route.name) == menu, qPrintable(route.name));
            else if (route.auth == RouteAuth::Required && !openToEveryone.contains(route.name))
                QVERIFY2(!Router::pageRights(route.name).isEmpty(), qPrintable(route.name));
        }
    }

    // A cashier with only the till's right, pushed to every route: the no-access page in
    // place of every back-office page, every list read refused, and the till still sells.
    void cashierReachesOnlyTheTill()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop;
        shop.fill();
        ScreenFixture::addUser("cashier", "secret1", false, addRole("Cashier", {"pos.use"}));
        fixture.session->auth().logout();
        fixture.session->auth().login("cashier", "secret1");
        RouterView &view = fixture.show(QSize(1366, 768));
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("pos.modern"));

        const QHash<QString, ListRead> reads = listReads();
        for (const RouteDef &route : Router::routes()) {
            if (isRedirected(route))
                continue;
            QVERIFY(fixture.session->router().push(route.name));
            QApplication::processEvents();
            const QString landed = fixture.session->router().current().name;
            if (landed != route.name) {
                // a page that sends users without its right home: the cashier's home is the till
                QCOMPARE(landed + route.name, QStringLiteral("pos.modern") + route.name);
                QVERIFY(fixture.page<TillPage>());
            } else {
                const bool refused = fixture.page<NoAccessPage>() != nullptr;
                const bool open = route.name == QLatin1String("pos.modern") || openToEveryone.contains(route.name);
                QVERIFY2(refused != open, qPrintable(route.name));
                if (refused) // nothing but the frame and the no-access page was built
                    QVERIFY2(view.page()->findChildren<QAbstractItemView *>().isEmpty(), qPrintable(route.name));
            }
            if (const ListRead read = reads.value(route.name)) {
                qsizetype rows = -1;
                QCOMPARE(readAnswer(read, *fixture.session, &rows) + route.name, QStringLiteral("FORBIDDEN") + route.name);
            }
        }

        QVERIFY(fixture.session->router().push("pos.modern"));
        QApplication::processEvents();
        QVERIFY(fixture.page<TillPage>());
        // The till's customer picker reads the customers the list page refuses.
        QCOMPARE(ContactSearch::searchCustomersWithPricing(QString()).size(), 1);
        Cart cart;
        cart.addToCart(*SaleLookup::findById(shop.product));
        cart.pos().paidAmount = cart.totalDue();
        SaleCheckout::complete(cart, CheckoutContext());
        QCOMPARE(QueryBuilder::table("sales").count(), qint64(1));
    }

    // A user whose role holds a page's right sees that page and its rows.
    void theRightOpensItsPage()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop;
        shop.fill();
        // Every feature on, so that the reports a switch hides are there to read.
        for (const char *gate : {"allow_expiry", "allow_stock", "allow_payment_deferred", "allow_shift", "allow_tax",
                                 "allow_delivery", "allow_marketers", "allow_partners", "allow_representatives", "allow_tables"})
            QueryBuilder::table("settings").upsert({{"key", gate}, {"value", "true"}}, {"key"});
        fixture.session->settings().load(true);
        fixture.session->auth().logout();
        fixture.show(QSize(1366, 768));
        const QHash<QString, ListRead> reads = listReads();
        int user = 0;
        for (const RouteDef &route : Router::routes()) {
            const QStringList rights = Router::pageRights(route.name);
            if (rights.isEmpty() || isRedirected(route) || !inTestShard(user++))
                continue;
            const QString name = QStringLiteral("user%1").arg(user);
            ScreenFixture::addUser(name, "secret1", false, addRole(name, {rights.first()}));
            if (fixture.session->auth().isLoggedIn())
                fixture.session->auth().logout();
            fixture.session->auth().login(name, "secret1");
            QVERIFY(fixture.session->router().push(route.name));
            QApplication::processEvents();
            QCOMPARE(fixture.session->router().current().name, route.name);
            QVERIFY2(!fixture.page<NoAccessPage>(), qPrintable(route.name));
            if (const ListRead read = reads.value(route.name))
                QCOMPARE(readAnswer(read, *fixture.session) + route.name, route.name);
            fixture.session->router().push("profile");
            QApplication::processEvents();
        }
        // The expense a cashier may not read is there for the expenses' right.
        fixture.session->auth().logout();
        ScreenFixture::addUser("accountant", "secret1", false, addRole("Accountant", {"expenses.list"}));
        fixture.session->auth().login("accountant", "secret1");
        qsizetype rows = 0;
        QCOMPARE(readAnswer(reads.value("expenses.index"), *fixture.session, &rows), QString());
        QCOMPARE(rows, qsizetype(1));
    }
};

QTEST_MAIN(TestPageRights)
#include "tst_PageRights.moc"
