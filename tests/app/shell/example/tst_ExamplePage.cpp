/*
 * Opens the units page the way a user would reach it, by route, and checks what it shows. The page
 * is registered and the admin signed in first, then two rows are written through a separate store,
 * so the page has to load them from the database itself. Pictures of the page and its dialog are
 * saved once per language.
 */
#include "UnitStore.h"
#include "UnitsPage.h"
#include "app/shell/ui/layout/PlaceholderPage.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogForm.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QTableView>
#include <QtTest>

// The worked example of a business list page: registered through its subsystem's one
// registration function, opened by route inside the frame, rows from its store, and its
// create dialog writing through the store.
class ExamplePageTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void pageOpensByRouteWithStoreRowsAndDialog_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void pageOpensByRouteWithStoreRowsAndDialog()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        registerExamplePages();
        fixture.signInOnboardedAdmin();
        UnitStore seed;
        seed.createOrUpdate({{"name", "Piece"}, {"short_name", "pc"}, {"is_active", 1}});
        // An inactive unit still belongs in the list, so the expected total is 2.
        seed.createOrUpdate({{"name", "Box"}, {"short_name", "bx"}, {"is_active", 0}});

        RouterView &view = fixture.show();
        QVERIFY(fixture.session->router().push(QStringLiteral("units.index")));
        QTRY_VERIFY(fixture.page<UnitsPage>() != nullptr);
        UnitsPage *page = fixture.page<UnitsPage>();
        QVERIFY(!fixture.page<PlaceholderPage>());
        // The total is empty until the first load is done; -1 stands for that and cannot be
        // mistaken for a count.
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(2));
        QCOMPARE(page->store()->data().first().value("name").toString(), QStringLiteral("Box")); // newest first

        const QImage picture = Screenshots::grab(&view);
        // A blank or barely painted page has few colours, so this catches one that opened without
        // drawing its content.
        QVERIFY(Screenshots::colourCount(picture) > 200);
        QVERIFY(Screenshots::save(picture, QStringLiteral("example-units-%1").arg(locale)));

        DialogForm *dialog = page->openForm();
        QVERIFY(dialog);
        QVERIFY(Screenshots::save(Screenshots::grab(dialog), QStringLiteral("example-units-dialog-%1").arg(locale)));
        dialog->close();
    }
};

QTEST_MAIN(ExamplePageTest)
#include "tst_ExamplePage.moc"
