/*
 * Opens the administration and printing pages through the router and checks what they show, offer
 * and refuse. Each test builds its own ScreenFixture, registers the routes it needs, signs in,
 * writes rows to the database and only then opens a page by its route name. The page's store is
 * then awaited until its total matches the rows written, because pictures, menus and dialogs all
 * read from that store. The helpers above the class seed a small shop, open a route and take a
 * checked picture.
 */
#include "app/admin/RoleStore.h"
#include "app/admin/UserStore.h"
#include "app/admin/ui/AdminRoutes.h"
#include "app/admin/ui/CompanySettingsPage.h"
#include "app/admin/ui/DigitalScalesPage.h"
#include "app/admin/ui/InvoiceOptionsPage.h"
#include "app/admin/ui/InvoiceSwitchCard.h"
#include "app/admin/ui/PermissionMatrixModel.h"
#include "app/admin/ui/PermissionMatrixView.h"
#include "app/admin/ui/PermissionsDialog.h"
#include "app/admin/ui/RolesPage.h"
#include "app/admin/ui/UsersPage.h"
#include "app/admin/ui/BranchesPage.h"
#include "app/printing/DeviceLists.h"
#include "app/printing/ui/CategoryPrinterDialog.h"
#include "app/printing/ui/CategoryPrintersPage.h"
#include "app/printing/ui/PrintingRoutes.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormChipsSelect.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/ListFilterBar.h"
#include "app/shell/ui/layout/Avatar.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/data/FileStore.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QtTest>

namespace {

// A picture in the file store at `path`, for an account's avatar; returns the path.
QString giveAvatar(const QString &path, const char *colour)
{
    // The path returned stays relative to the file store, as the avatar column holds it; the full
    // path is only for writing the file.
    const QString file = fileStore().fullPath(path);
    // QImage::save does not create folders, so the parent folder has to exist before the picture
    // is written.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(colour));
    image.save(file);
    return path;
}

// Fills the database with the rows the tests count: with the signed-in administrator it makes two
// users, two roles, two branches, two scales and one category printer. Adding a row here changes
// the totals that the tests wait for. It needs a live session, and it has to run before a page is
// opened.
void seedShop(ScreenFixture &fixture)
{
    SettingStore &settings = fixture.session->settings();
    // These are set before a page is built because they decide what is offered; allow_sku, for
    // one, decides whether the invoice options can switch the sku column on.
    for (const char *key : {"allow_branches", "allow_sku", "allow_tax", "allow_shift", "allow_category_printer", "allow_digital_scale"})
        settings.set(QLatin1String(key), true);
    settings.set("store_name", "Quvenda Market");
    // Branch 1 comes with the fixture, so it is updated; only Olaya is inserted, which brings the
    // branches to two.
    QueryBuilder::table("branches").where("id", 1).update({{"code", "MAIN"}, {"phone", "0501234567"}, {"address", "King Fahd Road"}});
    QueryBuilder::table("branches").insert({{"name", "Olaya"}, {"code", "OLY"}, {"is_active", 1}});
    const qint64 cashier = ScreenFixture::addRole("Cashier", {"pos.use", "sales.list", "sales.view"});
    ScreenFixture::addRole("Manager", {"users.list", "users.view"});
    const qint64 user = ScreenFixture::addUser("layla", "secret1", false, cashier, "Layla Hassan");
    // The remaining columns are written straight to the row that addUser made, found by the id it
    // returned.
    QueryBuilder::table("users").where("id", user).update({{"mobile", "0551112222"}, {"last_login_at", "2026-12-15 09:30:00"},
                                                           {"avatar", giveAvatar("user/avatar/layla.png", "#f97316")}});
    // The order matters: Drinks, Grill and Desserts get the ids 1, 2 and 3, and the category
    // printer below refers to them by number.
    for (const char *name : {"Drinks", "Grill", "Desserts"})
        QueryBuilder::table("categories").insert({{"name", QLatin1String(name)}, {"is_active", 1}});
    // The categories are kept as JSON text. Kitchen takes 2 and 3, Grill and Desserts, so Drinks
    // is the one category left for another printer.
    QueryBuilder::table("category_printers").insert({{"printer_name", "Kitchen"}, {"category_ids", "[2,3]"}, {"branch_id", 1}});
    // One scale encodes weight and the other price, so the list shows both kinds. Both belong to
    // branch 1, the active one in these tests.
    QueryBuilder::table("digital_scales")
        .insert({{"name", "Deli counter"}, {"prefix", "20"}, {"value_type", "weight"}, {"branch_id", 1}});
    QueryBuilder::table("digital_scales")
        .insert({{"name", "Produce"}, {"prefix", "21"}, {"value_type", "price"}, {"decimal_places", 2}, {"branch_id", 1}});
}

// Pushes a route and waits for a page of the wanted type. The result is null when the router
// refuses the route, or when no such page turns up in time, for example because NoAccessPage is
// shown in its place. Callers therefore check the pointer before using it.
template <class Page>
Page *openRoute(ScreenFixture &fixture, const QString &route)
{
    if (!fixture.session->router().push(route))
        return nullptr;
    // Three seconds at 20 ms a turn gives roughly 150 looks. qWait runs the event loop in between,
    // so a page that is built or loaded later can still arrive.
    QDeadlineTimer deadline(3000);
    while (!fixture.page<Page>() && !deadline.hasExpired())
        QTest::qWait(20);
    // Pending layout and paint work is finished first. The page is then looked up again rather
    // than remembered, since handling those events could have replaced it.
    QApplication::processEvents();
    return fixture.page<Page>();
}

// Takes a picture of a widget and passes only if it holds more than 20 different colours, which an
// empty or unpainted widget would not reach. The picture is saved only after that check, so a
// failed one leaves no new file; a failed save also gives false.
bool shoot(QWidget *widget, const QString &name)
{
    // Lets a dialog that was just opened or resized finish its layout before it is grabbed.
    QApplication::processEvents();
    const QImage picture = Screenshots::grab(widget);
    return Screenshots::colourCount(picture) > 20 && Screenshots::save(picture, name);
}

} // namespace

// Every administration page opened by its route in both languages, rendered with its
// dialogs, and the checks a screen itself owns (rights on opening, administrators' rows,
// the printers offered).
class TestAdminPages : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. It stands in for the base
    // class's slot, so the base has to be called by hand.
    void init()
    {
        WidgetTestCase::init();
        // Fixed lists replace the machine's own devices, so the offered printers are the same
        // everywhere. Kitchen is also the name seedShop stores, while Old Bar, used in a later
        // test, is deliberately absent.
        DeviceLists::setPrinterSource([] { return QStringList{"Kitchen", "Front Desk HP"}; });
        DeviceLists::setBluetoothSource([] { return QJsonArray{QJsonObject{{"name", "MTP-II"}, {"address", "66:22:01:AA:10:F3"}}}; });
    }

    // Each row runs the whole walk once with a new fixture. The locale also ends the picture
    // names, so the Arabic run does not overwrite the English one.
    void pagesRenderInBothLanguages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }

    // Walks through the pages one after another in a single session. Pages with a store are
    // awaited before they are pictured, and each dialog is closed before the next step, so that it
    // does not stay open over the following page.
    void pagesRenderInBothLanguages()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        registerAdminPages();
        registerPrintingPages();
        fixture.signInOnboardedAdmin();
        seedShop(fixture);
        // Pages are pictured through this view, which shows them inside the shell; dialogs are
        // passed to shoot on their own.
        RouterView &view = fixture.show(QSize(1366, 768));

        UsersPage *users = openRoute<UsersPage>(fixture, "users.index");
        QVERIFY(users);
        // The total is empty until the store has loaded, and value_or(-1) turns that into a number
        // that can never match, so the wait goes on. The two are the administrator and layla.
        QTRY_COMPARE(users->store()->total().value_or(-1), qint64(2));
        QVERIFY(shoot(&view, "admin-users-" + locale));
        DialogForm *userForm = users->openForm();
        QVERIFY(userForm);
        QVERIFY(shoot(userForm, "admin-users-dialog-" + locale));
        userForm->close();
        // Calling first() on an empty list is not allowed, so this line depends on the wait for
        // the total above.
        DialogShow *userShow = users->openShow(users->store()->data().first());
        QVERIFY(shoot(userShow, "admin-users-details-" + locale));
        userShow->close();

        RolesPage *roles = openRoute<RolesPage>(fixture, "roles.index");
        QVERIFY(roles);
        QTRY_COMPARE(roles->store()->total().value_or(-1), qint64(2));
        QVERIFY(shoot(&view, "admin-roles-" + locale));
        PermissionsDialog *permissions = roles->openPermissions(roles->store()->data().last());
        // A fixed size keeps the picture independent of the size the dialog would choose for
        // itself.
        permissions->resize(1000, 700);
        QVERIFY(shoot(permissions, "admin-roles-permissions-" + locale));
        permissions->close();
        DialogShow *roleShow = roles->openShow(roles->store()->data().last());
        QVERIFY(shoot(roleShow, "admin-roles-details-" + locale));
        roleShow->close();

        BranchesPage *branches = openRoute<BranchesPage>(fixture, "branches.index");
        QVERIFY(branches);
        QTRY_COMPARE(branches->store()->total().value_or(-1), qint64(2));
        QVERIFY(shoot(&view, "admin-branches-" + locale));
        DialogForm *branchForm = branches->openForm(branches->store()->data().first());
        QVERIFY(shoot(branchForm, "admin-branches-dialog-" + locale));
        branchForm->close();

        DigitalScalesPage *scales = openRoute<DigitalScalesPage>(fixture, "digital-scales.index");
        QVERIFY(scales);
        QTRY_COMPARE(scales->store()->total().value_or(-1), qint64(2));
        QVERIFY(shoot(&view, "admin-scales-" + locale));
        DialogForm *scaleForm = scales->openForm();
        QVERIFY(shoot(scaleForm, "admin-scales-dialog-" + locale));
        scaleForm->close();
        DialogShow *scaleShow = scales->openShow(scales->store()->data().first());
        QVERIFY(shoot(scaleShow, "admin-scales-details-" + locale));
        scaleShow->close();

        InvoiceOptionsPage *invoice = openRoute<InvoiceOptionsPage>(fixture, "invoice-options.index");
        QVERIFY(invoice);
        QVERIFY(shoot(&view, "admin-invoice-options-" + locale));
        // Pictured a second time on its own at 1500 pixels high, because the view is only 768 high
        // and would cut off a longer page. The next route replaces this page, so its size need not
        // be restored.
        invoice->resize(1300, 1500);
        QVERIFY(shoot(invoice, "admin-invoice-options-full-" + locale));

        CompanySettingsPage *company = openRoute<CompanySettingsPage>(fixture, "settings.index");
        QVERIFY(company);
        QImage logo(1000, 500, QImage::Format_ARGB32);
        logo.fill(QColor("#0ea5e9"));
        // chooseLogo takes a path rather than an image, so the sample logo is first written beside
        // the screenshots.
        const QString logoPath = QDir(Screenshots::dir()).filePath("logo-source.png");
        logo.save(logoPath);
        company->chooseLogo(logoPath);
        QVERIFY(shoot(&view, "admin-company-" + locale));

        CategoryPrintersPage *printers = openRoute<CategoryPrintersPage>(fixture, "category-printers.index");
        QVERIFY(printers);
        QTRY_COMPARE(printers->store()->total().value_or(-1), qint64(1));
        QVERIFY(shoot(&view, "printing-category-printers-" + locale));
        // Opened with the stored row, so the picture shows the dialog with a printer and its
        // categories filled in.
        DialogForm *printerForm = printers->openForm(printers->store()->data().first());
        QVERIFY(shoot(printerForm, "printing-category-printers-dialog-" + locale));
        printerForm->close();
    }

    // Signs in as a clerk whose role has none of the rights these routes ask for. The push itself
    // succeeds; the refusal shows in the page that appears, NoAccessPage instead of the one asked
    // for.
    void pagesRefuseUsersWithoutTheRight()
    {
        ScreenFixture fixture("en");
        registerAdminPages();
        registerPrintingPages();
        fixture.signInOnboardedAdmin();
        // The role and the account are made while the administrator is signed in, and only then
        // does the session change hands. The shell is shown after the second login, so it is the
        // clerk's from the start.
        const qint64 role = ScreenFixture::addRole("Cashier", {"pos.use", "home.view"});
        ScreenFixture::addUser("clerk", "secret1", false, role);
        fixture.session->auth().logout();
        fixture.session->auth().login("clerk", "secret1");
        fixture.show();
        for (const char *route : {"users.index", "roles.index", "branches.index", "digital-scales.index", "invoice-options.index",
                                    "settings.index", "category-printers.index"}) {
            QVERIFY(fixture.session->router().push(route));
            // The route is passed as the message, so a failure inside the loop tells which page
            // was let through.
            QTRY_VERIFY2(fixture.page<NoAccessPage>() != nullptr, route);
            QVERIFY(!fixture.page<UsersPage>() && !fixture.page<InvoiceOptionsPage>());
        }
    }

    void administratorRowsCannotBeEditedOrDeleted()
    {
        ScreenFixture fixture("en");
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        // An administrator of the kind "user" (as registration makes them) beside a clerk.
        ScreenFixture::addUser("clerk", "secret1", false, ScreenFixture::addRole("Cashier", {"pos.use"}));
        fixture.show();
        UsersPage *users = openRoute<UsersPage>(fixture, "users.index");
        QVERIFY(users);
        QTRY_COMPARE(users->store()->total().value_or(-1), qint64(2));
        // The order of the rows is not assumed: each row says itself whether it is an
        // administrator. The comparison works both ways, so the actions must be off for the
        // administrator and on for the clerk.
        for (int row = 0; row < 2; ++row) {
            const bool admin = users->store()->data().at(row).toInt("is_admin") == 1;
            QMenu *menu = users->table()->actionMenu(row);
            for (QAction *action : menu->actions()) {
                // Actions are recognised by their translated caption, so a renamed caption has to
                // be changed here too, or the comparison is silently skipped.
                if (action->text() == t("Edit Record") || action->text() == t("Delete Record"))
                    QCOMPARE(action->isEnabled(), !admin);
            }
            menu->close();
        }
    }

    // The role filter is the session's: it holds when the page is opened again, while the
    // keyword and the active filter start clear. Rows and details show the account's picture.
    void usersPageKeepsTheRoleFilterAndShowsAvatars()
    {
        ScreenFixture fixture("en");
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        const qint64 cashier = ScreenFixture::addRole("Cashier", {"pos.use"});
        const qint64 clerk = ScreenFixture::addUser("clerk", "secret1", false, cashier, "Clerk One");
        const QString picture = giveAvatar("user/avatar/clerk.png", "#10b981");
        QueryBuilder::table("users").where("id", clerk).update({{"avatar", picture}});
        fixture.show();
        UsersPage *users = openRoute<UsersPage>(fixture, "users.index");
        QVERIFY(users);
        QTRY_COMPARE(users->store()->total().value_or(-1), qint64(2));
        // Setting a filter reloads the list by itself. Only the clerk has the Cashier role, so the
        // total falls from two to one.
        users->store()->setFilter("role_id", cashier);
        QTRY_COMPARE(users->store()->total().value_or(-1), qint64(1));
        // These two are set only so that there is something to lose when the page is opened again.
        users->store()->setFilter("is_active", 1);
        users->store()->setSearch("cl");

        // Another page has to come in between, otherwise openRoute could find the users page still
        // on show and nothing would be opened anew. The pointer is then fetched again, because the
        // old page may be gone.
        QVERIFY(openRoute<RolesPage>(fixture, "roles.index"));
        users = openRoute<UsersPage>(fixture, "users.index");
        QVERIFY(users);
        // A total of one without setting the filter again shows that the kept role really narrows
        // the query and is not merely remembered.
        QTRY_COMPARE(users->store()->total().value_or(-1), qint64(1));
        QCOMPARE(users->store()->filter("role_id").toLongLong(), cashier);
        QVERIFY(users->store()->filter("is_active").isNull());
        QVERIFY(users->store()->search().isEmpty());
        // The bar is checked apart from the store: a filter that works but is not shown would
        // leave the user wondering where the other rows went.
        FormField *roleField = users->findChild<ListFilterBar *>()->field("role_id");
        QCOMPARE(roleField->value().toLongLong(), cashier);

        // The role filter still holds, so row 0 can only be the clerk. The model turns the stored
        // relative path into a full one, and makes the initials CO from Clerk One.
        const QModelIndex cell = users->table()->model()->index(0, 0);
        QCOMPARE(cell.data(DataTableModel::AvatarRole).toString(), fileStore().fullPath(picture));
        QCOMPARE(cell.data(DataTableModel::AvatarTextRole).toString(), QStringLiteral("CO"));
        DialogShow *details = users->openShow(users->store()->data().first());
        auto *avatar = details->findChild<Avatar *>("userAvatar");
        QVERIFY(avatar && avatar->hasImage());
        // The source picture is 160 by 120, so the square size has to come from the widget and not
        // from the file.
        QCOMPARE(avatar->size(), QSize(100, 100));
        details->close();

        // An account without a picture shows its initials.
        users->store()->setFilter("role_id", QVariant());
        // A null value takes the filter away, and the administrator is listed again.
        QTRY_COMPARE(users->store()->total().value_or(-1), qint64(2));
        // Finds the administrator's row from the data, 0 or 1, rather than relying on the sort
        // order.
        const int admin = users->store()->data().first().toInt("is_admin") == 1 ? 0 : 1;
        QCOMPARE(users->table()->model()->index(admin, 0).data(DataTableModel::AvatarRole).toString(), QString());
    }

    // A scale's details open with its id; a caption that two invoice cards share ("Total"),
    // typed in one card, shows in the other.
    void scaleDetailsAndSharedCaptions()
    {
        ScreenFixture fixture("en");
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        seedShop(fixture);
        fixture.show();
        DigitalScalesPage *scales = openRoute<DigitalScalesPage>(fixture, "digital-scales.index");
        QVERIFY(scales);
        QTRY_COMPARE(scales->store()->total().value_or(-1), qint64(2));
        // A copy of the row, so it stays usable whatever the store loads later.
        const SqlRow scale = scales->store()->data().first();
        DialogShow *details = scales->openShow(scale);
        const QList<QLabel *> labels = details->findChildren<QLabel *>("showLabel");
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.first()->text(), t("Id"));
        QCOMPARE(details->findChildren<QLabel *>("showValue").first()->text(), scale.text("id"));
        details->close();

        InvoiceOptionsPage *invoice = openRoute<InvoiceOptionsPage>(fixture, "invoice-options.index");
        QVERIFY(invoice);
        // Finds a switch by its object name in whichever card holds it, then takes the line edit
        // under the same parent, which is its caption. It gives null when no card has the switch,
        // so the result is checked before use.
        const auto captionOf = [invoice](const char *box) -> QLineEdit * {
            for (InvoiceSwitchCard *card : invoice->cards())
                if (auto *found = card->findChild<QCheckBox *>(QLatin1String(box)))
                    return found->parentWidget()->findChild<QLineEdit *>();
            return nullptr;
        };
        // Both switches are turned on before typing. Unlike a click, setChecked leaves a box that
        // is already on as it is.
        for (const char *box : {"box_columns_total", "box_totals_total"})
            for (InvoiceSwitchCard *card : invoice->cards())
                if (auto *found = card->findChild<QCheckBox *>(QLatin1String(box)))
                    found->setChecked(true);
        QLineEdit *columns = captionOf("box_columns_total");
        QLineEdit *totals = captionOf("box_totals_total");
        // The two fields must be different ones, or the last comparison would only compare a field
        // with itself.
        QVERIFY(columns && totals && columns != totals);
        columns->setFocus();
        // With the old caption selected, the typed text replaces it instead of being added to it.
        // Real key events are used because QLineEdit emits textEdited for them but not for
        // setText.
        columns->selectAll();
        QTest::keyClicks(columns, "Net");
        QCOMPARE(totals->text(), QStringLiteral("Net"));
    }

    // Covers a row whose printer is no longer installed and whose categories include a deleted
    // one: neither may be lost on editing. It then checks that a printer already used by another
    // row is refused, both after a short delay and on validation.
    void printersOfferTheStoredNameAndTheFreeCategories()
    {
        ScreenFixture fixture("en");
        registerPrintingPages();
        fixture.signInOnboardedAdmin();
        seedShop(fixture);
        // 1 is Drinks, which the seeded Kitchen row leaves free, and 7 matches no category.
        QueryBuilder::table("category_printers").insert({{"printer_name", "Old Bar"}, {"category_ids", "[1, 7]"}, {"branch_id", 1}});
        fixture.show();
        CategoryPrintersPage *page = openRoute<CategoryPrintersPage>(fixture, "category-printers.index");
        QVERIFY(page);
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(2));
        // The list puts the newest row first, so the one just inserted is at the top.
        const SqlRow oldBar = page->store()->data().first();
        QCOMPARE(oldBar.text("printer_name"), QString("Old Bar"));
        auto *dialog = qobject_cast<CategoryPrinterDialog *>(page->openForm(oldBar));
        QVERIFY(dialog);
        // field() gives the general field type and static_cast checks nothing, so this and the
        // cast below must follow the dialog if it changes its field classes.
        auto *printer = static_cast<FormSelect *>(dialog->field("printer_name"));
        // Old Bar is not among the installed printers set in init, yet it is offered first, so the
        // stored choice stays selectable.
        QCOMPARE(printer->shownOptions().first().label, QString("Old Bar"));
        QCOMPARE(printer->value().toString(), QString("Old Bar"));
        auto *categories = static_cast<FormChipsSelect *>(dialog->field("category_ids"));
        // Kitchen holds 2 and 3; this row keeps its 1 and shows the missing 7 as "#7".
        QCOMPARE(categories->value().toList().size(), 2);
        QCOMPARE(categories->labelOf(7), QString("#7"));
        // Of the three categories, 1 is already chosen here and 2 and 3 belong to Kitchen, which
        // leaves nothing to add.
        QVERIFY(categories->offeredOptions().isEmpty());
        // Choosing the kitchen's printer is refused with its own message.
        printer->choose({QString("Kitchen"), "Kitchen", {}, {}});
        // Told half a second after the choice, before any Save.
        QVERIFY(printer->errorMessage().isEmpty());
        QTRY_COMPARE(printer->errorMessage(), t("This printer is already configured"));
        // Going back to the row's own printer clears the message, since a row does not clash with
        // itself.
        printer->choose({QString("Old Bar"), "Old Bar", {}, {}});
        QTRY_VERIFY(printer->errorMessage().isEmpty());
        printer->choose({QString("Kitchen"), "Kitchen", {}, {}});
        // Called right after the choice, validate has to find the clash itself without waiting for
        // the delayed check; the message is therefore compared at once, with no retry.
        QVERIFY(!dialog->validate());
        QCOMPARE(printer->errorMessage(), t("This printer is already configured"));
        dialog->close();
    }

    // Checks that the permission matrix stays usable on a 1366 by 768 screen, then that ticking
    // the head box under a search changes only the shown rows while saving keeps the hidden ones.
    void rolesMatrixReadableAtLaptopSize()
    {
        ScreenFixture fixture("ar");
        registerAdminPages();
        fixture.signInOnboardedAdmin();
        fixture.show(QSize(1366, 768));
        RolesPage *roles = openRoute<RolesPage>(fixture, "roles.index");
        QVERIFY(roles);
        // The role is added after the page was opened, so the store has to be loaded again before
        // its first row can be read.
        const qint64 role = roles->roles().createOrUpdate({{"name", "Cashier"}});
        roles->roles().syncPermissions(role, {"pos.use", "users.list"});
        roles->store()->paginate();
        PermissionsDialog *dialog = roles->openPermissions(roles->store()->data().first());
        // Caps the dialog at 1286 by 688, 80 pixels less than the screen each way; a smaller
        // dialog keeps its own size.
        dialog->resize(qMin(dialog->width(), 1366 - 80), qMin(dialog->height(), 768 - 80));
        QApplication::processEvents();
        QTableView *table = dialog->matrix()->view();
        QVERIFY(table->horizontalHeader()->isVisible());
        // At least four rows must fit in the visible part, and the first column must be 200 pixels
        // wide or more to hold its names.
        QVERIFY(table->viewport()->height() >= 4 * table->verticalHeader()->defaultSectionSize());
        QVERIFY(table->horizontalHeader()->sectionSize(0) >= 200);
        QVERIFY(dialog->width() <= 1366 && dialog->height() <= 768);
        QVERIFY(shoot(dialog, "admin-roles-permissions-1366"));
        // Ticking the Pos group and searching narrows the head box to the shown groups.
        dialog->matrix()->searchBox()->setText("report");
        QCOMPARE(dialog->matrix()->model()->rowCount(), 20);
        // Unchecked although the role has two permissions: pos.use and users.list are hidden by
        // the search and do not count here.
        QCOMPARE(dialog->matrix()->headBox()->checkState(), Qt::Unchecked);
        dialog->matrix()->headBox()->click();
        // The click adds the 20 that are shown to the 2 that are hidden, which gives 22; had it
        // touched hidden rows, the number would differ.
        QCOMPARE(dialog->matrix()->model()->matrix().chosen().size(), 22);
        dialog->matrix()->searchBox()->setText("nothing like it");
        QVERIFY(dialog->matrix()->emptyLabel()->isVisibleTo(dialog));
        // Submitted while the search matches nothing, so this also proves that all 22 choices are
        // saved and not just the visible ones.
        dialog->submit();
        QCOMPARE(roles->roles().permissionsOf(role).size(), 22);
        dialog->deleteLater();
    }
};

// Widgets need a QApplication, which this macro creates. The moc file is included because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAdminPages)
#include "tst_AdminPages.moc"
