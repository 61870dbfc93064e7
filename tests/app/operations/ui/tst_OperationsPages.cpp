#include "app/data/QueryBuilder.h"
#include "app/operations/TableStore.h"
#include "app/operations/ui/OperationsPages.h"
#include "app/operations/ui/ShiftIndicator.h"
#include "app/operations/ui/TablesPage.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/layout/PlaceholderPage.h"
#include "app/shell/ui/layout/TopBar.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

// The operations pages opened by route inside the frame, as a user meets them.
class TestOperationsPages : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void languages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void tablesPageTogglesTheStatus_data() { languages_data(); }
    void tablesPageTogglesTheStatus()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        fixture.session->settings().set("allow_tables", true);
        TableStore seed;
        seed.createOrUpdate({{"name", "Terrace 1"}, {"status", "busy"}, {"is_active", 1}});
        seed.createOrUpdate({{"name", "Window 2"}, {"status", "free"}, {"is_active", 1}});
        seed.createOrUpdate({{"name", "Garden 3"}, {"status", "free"}, {"is_active", 0}});

        RouterView &view = fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("tables.index")));
        QTRY_VERIFY(fixture.page<TablesPage>() != nullptr);
        TablesPage *page = fixture.page<TablesPage>();
        QVERIFY(!fixture.page<PlaceholderPage>());
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(3));

        QMenu *menu = page->table()->actionMenu(2); // Terrace 1, busy
        QAction *toggle = menu->findChild<QAction *>(QStringLiteral("toggleStatus"));
        QVERIFY(toggle);
        QCOMPARE(toggle->text(), t("Mark as Free"));
        toggle->trigger();
        QCOMPARE(QueryBuilder::table("tables").where("name", "Terrace 1").first().first().text("status"),
                 QStringLiteral("free"));
        QCOMPARE(page->table()->actionMenu(2)->findChild<QAction *>(QStringLiteral("toggleStatus"))->text(),
                 t("Mark as Busy"));
        page->tables().setStatus(page->store()->data().at(2).value("id"), "busy");
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("tables-page-%1").arg(locale)));

        DialogForm *dialog = page->openForm();
        QVERIFY(dialog);
        QVERIFY(Screenshots::save(Screenshots::grab(dialog), QStringLiteral("tables-form-%1").arg(locale)));
        dialog->close();
    }

    void shiftIndicatorSitsInTheTopBar()
    {
        ScreenFixture fixture(QStringLiteral("ar"));
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        fixture.session->settings().set("allow_shift", true);
        RouterView &view = fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("tables.index")));
        QTRY_VERIFY(fixture.page<TablesPage>() != nullptr);
        QTRY_VERIFY(view.findChild<ShiftIndicator *>() != nullptr);
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("topbar-shift-ar")));
    }
};

QTEST_MAIN(TestOperationsPages)
#include "tst_OperationsPages.moc"
