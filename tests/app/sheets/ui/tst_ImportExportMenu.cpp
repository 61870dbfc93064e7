/*
 * Drives the Excel menu of a list page: which commands a user's permissions leave, what an import
 * reports, what an export and a template write, how it looks in both languages, and that the real
 * list pages contain it. Page mounts the menu on a small contacts table over the store from the
 * fixture's session, whose contact type is set before the menu is bound to it. Imports and exports
 * end later than the call that starts them, so the cases set up their listeners first, then wait
 * for finished() and read the toasts collected meanwhile.
 */
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include "app/contacts/ContactStore.h"
#include "app/data/FileStore.h"
#include "app/i18n/Translator.h"
#include "app/shell/ListStore.h"
#include "app/sheets/ListSheets.h"
#include "app/sheets/SheetEntities.h"
#include "app/sheets/ui/ImportExportMenu.h"
#include "app/sheets/ui/SheetProgressDialog.h"
#include "app/sheets/ui/SheetsRoutes.h"
#include "app/catalog/ui/CatalogRoutes.h"
#include "app/catalog/ui/ProductsPage.h"
#include "app/contacts/ui/ContactsPage.h"
#include "app/contacts/ui/ContactsRoutes.h"
#include "app/shell/ui/layout/RouterView.h"
#include "app/xlsx/XlsxReader.h"
#include "app/xlsx/XlsxWriter.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/ToastService.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Returned without a parent, so the caller has to take ownership; Page does this by parenting it
// to its widget.
ListStore *contactList()
{
    ListStore::Options options;
    options.table = QStringLiteral("contacts");
    return new ListStore(options);
}

// A list page's frame: its title and the table whose header carries the menu.
struct Page
{
    // Held by value: the layout, title, list and table are parented to it and are deleted with it,
    // so the table pointer below must not be deleted separately.
    QWidget widget;
    DataTable *table = nullptr;
    ImportExportMenu *menu = nullptr;

    // create is the permission behind the import command, and view the one behind the export and
    // the template; rights() passes them in the same order.
    Page(PageSession &session, ContactStore &store, const QString &create, const QString &view)
    {
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(24, 24, 24, 24);
        auto *title = new QLabel(t("Customers"));
        title->setObjectName(QStringLiteral("pageTitle"));
        layout->addWidget(title);
        ListStore *list = contactList();
        list->setParent(&widget);
        table = new DataTable(list);
        table->addNameColumn(t("Name")).addColumn(t("Mobile"), "mobile").addActiveColumn();
        table->addNewButton([] {});
        menu = ImportExportMenu::mount(table, session, "customers", SheetListBinding::forContacts(session, store), create,
                                       view);
        layout->addWidget(table);
    }
};

QStringList actionTexts(QMenu *menu)
{
    // Keeps the menu's order, so comparing with an expected list checks the order of the commands
    // as well as their presence.
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    // The name is fixed, so a second file written to the same folder would replace the first.
    // Closing is left to the QFile destructor, which flushes the bytes before the caller gets to
    // use the path.
    const QString path = dir.filePath(QStringLiteral("sheet.xlsx"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

class TestImportExportMenu : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void rights_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("shown");
        // The create right brings the import; the view right brings the export and the template.
        // With neither, the command list is empty and the menu itself is hidden.
        QTest::newRow("view and create") << QStringList{"customers.view", "customers.create"}
                                         << QStringList{"Import from Excel", "Export to Excel", "Download Template"} << true;
        QTest::newRow("view only") << QStringList{"customers.view"}
                                   << QStringList{"Export to Excel", "Download Template"} << true;
        QTest::newRow("create only") << QStringList{"customers.create"} << QStringList{"Import from Excel"} << true;
        QTest::newRow("neither") << QStringList{"sales.view"} << QStringList{} << false;
    }
    void rights()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, commands);
        QFETCH(bool, shown);
        ScreenFixture fx("en");
        const qint64 role = ScreenFixture::addRole("Clerk", permissions);
        ScreenFixture::addUser("clerk", "secret1", false, role);
        // The login comes before the menu is built, so the menu meets a session that already has
        // the clerk's permissions.
        fx.session->auth().login("clerk", "secret1");
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        ImportExportMenu menu(*fx.session, "customers", SheetListBinding::forContacts(*fx.session, store),
                              "customers.create", "customers.view");
        QCOMPARE(actionTexts(menu.commands()), commands);
        QCOMPARE(!menu.isHidden(), shown);
    }

    // An import runs on a worker and ends in one toast; the page's rows are loaded again.
    void importOutcomes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("rows");
        const SheetEntity &customers = SheetEntities::find("customers");
        // The files are built in English because importOutcomes() imports them in English, and a
        // translated title matches only in the language in use.
        Translator::instance().setLocale("en");
        XlsxListSheet sheet;
        sheet.columns = {{"Name", "name", "text"}, {"Mobile", "mobile", "text"}};
        // The second row has a mobile number but no name, which is required. Of three rows, two
        // are imported and one is skipped, and the reloaded list holds 2.
        sheet.rows = {{{"name", "Amal"}, {"mobile", "0501"}}, {{"mobile", "0502"}}, {{"name", "Badr"}}};
        QTest::newRow("rows and a skipped one") << XlsxWriter::buildXlsx(sheet) << int(ToastSeverity::Success)
                                                << "Import from Excel"
                                                << "Imported 2 records successfully • 1 rows were skipped" << 2;
        // A template has headings but no records, which ends in a warning and not in an error.
        QTest::newRow("template only") << ListSheets::templateBytes(customers) << int(ToastSeverity::Warn)
                                       << "Import from Excel" << "No rows found to import" << 0;
        // Plain text saved under an .xlsx name: the content decides, and the toast shows the
        // reader's own message.
        QTest::newRow("not a workbook") << QByteArray("name,mobile\nAmal,0501\n") << int(ToastSeverity::Error) << "Excel"
                                        << "Not a valid .xlsx file (no ZIP end record)." << 0;
        Translator::instance().setLocale("ar");
    }
    void importOutcomes()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, severity);
        QFETCH(QString, summary);
        QFETCH(QString, detail);
        QFETCH(int, rows);
        ScreenFixture fx("en");
        fx.signInOnboardedAdmin();
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        // Declared after fx, so the page is destroyed before the session and the store it is bound
        // to.
        Page page(*fx.session, store, "customers.create", "customers.view");
        QList<ToastMessage> shown;
        connect(fx.toasts.get(), &ToastService::shown, this, [&](const ToastMessage &m) { shown << m; });
        QTemporaryDir dir;
        // The spy has to exist before the import starts, or an early signal could be missed. Its
        // wait() below also runs the event loop while the worker is busy.
        QSignalSpy finished(page.menu, &ImportExportMenu::finished);
        page.menu->importPath(writeFile(dir, file));
        // importPath() has to return while the work is still open; an import that blocked the
        // caller until its end would fail here.
        QVERIFY(page.menu->busy());
        QVERIFY(finished.wait(10000));
        QVERIFY(!page.menu->busy());
        // One toast is expected for each outcome, a failed import included, and finished() is
        // emitted in that case too.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(int(shown.first().severity), severity);
        QCOMPARE(shown.first().summary, summary);
        QCOMPARE(shown.first().detail, detail);
        // Nothing in this test loads the list itself, so the rows counted here come from the
        // reload at the end of the import.
        QCOMPARE(int(store.list().data.size()), rows);
    }

    void exportAndTemplate()
    {
        ScreenFixture fx("en");
        fx.signInOnboardedAdmin();
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        store.createOrUpdate({{"name", "Amal"}});
        store.createOrUpdate({{"name", "Badr"}});
        // Two contacts are stored but the search matches one. The export must follow the list's
        // current filter, so the file read back below holds Badr alone.
        store.list().search = QStringLiteral("Badr");
        Page page(*fx.session, store, {}, {});
        QList<ToastMessage> shown;
        connect(fx.toasts.get(), &ToastService::shown, this, [&](const ToastMessage &m) { shown << m; });
        QSignalSpy finished(page.menu, &ImportExportMenu::finished);
        page.menu->exportList();
        QVERIFY(finished.wait(10000));
        // There is no wait here: the template's toast must already have been shown when the call
        // returns, as the count of 2 on the next line requires.
        page.menu->downloadTemplate();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].summary, QStringLiteral("Export to Excel"));
        QCOMPARE(shown[0].detail, QStringLiteral("File exported successfully"));
        QCOMPARE(shown[1].summary, QStringLiteral("Download Template"));
        const XlsxTable exported = XlsxReader::read(fileStore().read("exports/Customers.xlsx"));
        QCOMPARE(exported.records.size(), 1);
        QCOMPARE(exported.records.first().values.value("Name"), QVariant("Badr"));
        QVERIFY(fileStore().exists("exports/Customers - Template.xlsx"));
    }

    void renders_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void renders()
    {
        QFETCH(QString, locale);
        ScreenFixture fx(locale);
        fx.signInOnboardedAdmin();
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        store.createOrUpdate({{"name", QStringLiteral("أمل")}, {"mobile", "0501234567"}});
        Page page(*fx.session, store, {}, {});
        page.widget.resize(960, 420);
        page.widget.show();
        // Lets the pending layout and paint events run, so that the grab shows the finished page.
        QApplication::processEvents();
        const QImage frame = Screenshots::grab(&page.widget);
        // A blank frame would be saved without complaint, so the number of colours is what proves
        // that something was drawn.
        QVERIFY(Screenshots::colourCount(frame) > 20);
        QVERIFY(Screenshots::save(frame, "sheets_menu_button_" + locale));

        QMenu *menu = page.menu->commands();
        // popup() returns at once, whereas exec() would hold the test until the menu was closed.
        // The point is the lower left corner of the menu widget, so the commands open beneath it.
        menu->popup(page.menu->mapToGlobal(QPoint(0, page.menu->height())));
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(menu), "sheets_menu_open_" + locale));
        menu->close();

        SheetProgressDialog progress(t("Import from Excel"), &page.widget);
        progress.setStage("Checking rows", 1200, 5000);
        progress.show();
        QApplication::processEvents();
        // The locale is part of the picture's name, so the Arabic and English runs do not
        // overwrite each other.
        QVERIFY(Screenshots::save(Screenshots::grab(&progress), "sheets_progress_" + locale));
    }

    // The registered pages carry the menu: the products list and every contact type.
    void theListPagesCarryTheMenu_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("products") << "products.index";
        QTest::newRow("customers") << "customers.index";
        QTest::newRow("suppliers") << "suppliers.index";
        QTest::newRow("marketers") << "marketers.index";
    }
    void theListPagesCarryTheMenu()
    {
        QFETCH(QString, route);
        ScreenFixture fx("en");
        // Registration comes before the push below, which asks for a page by its route name.
        registerCatalogPages();
        registerContactsPages();
        registerSheetsPages();
        fx.signInOnboardedAdmin();
        fx.show(QSize(1280, 800));
        QVERIFY(fx.session->router().push(route));
        QWidget *page = nullptr;
        // The page may appear only after events have been processed, so the check is retried. The
        // assignment sits inside the condition so that each try looks again and page ends up
        // holding the one found. The three contact routes share ContactsPage.
        QTRY_VERIFY((page = route == "products.index" ? static_cast<QWidget *>(fx.page<ProductsPage>())
                                                      : static_cast<QWidget *>(fx.page<ContactsPage>())) != nullptr);
        // findChild() searches the whole tree below the page, so the menu may sit at any depth,
        // such as inside the table's header.
        QVERIFY(page->findChild<ImportExportMenu *>() != nullptr);
    }
};

// Widgets need a full QApplication, which this main creates, unlike the guiless one used for the
// conversion tests.
QTEST_MAIN(TestImportExportMenu)
#include "tst_ImportExportMenu.moc"
