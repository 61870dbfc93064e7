#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/layout/RouterView.h"
#include "app/shell/root/PageRoot.h"
#include "support/TestDataDir.h"
#include "support/WidgetTestCase.h"

#include <QtTest>

// The application as the main window shows it: boot behind the loader, mount the outlet,
// survive reloads and its own destruction.
class TestPageRoot : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void bootsMountsReloadsAndGoes()
    {
        TestDataDir dir;
        LocalStorage::shared().clear();
        auto root = std::make_unique<PageRoot>();
        root->resize(1280, 800);
        root->show();
        QTRY_VERIFY_WITH_TIMEOUT(root->view() != nullptr, 20000);
        QCOMPARE(root->session()->router().current().name, QStringLiteral("register"));
        QVERIFY(root->view()->page());

        const QPointer<PageSession> first = root->session();
        const QPointer<RouterView> firstView = root->view();
        first->reload();
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull() && root->view() != nullptr, 20000);
        QVERIFY(firstView.isNull()); // the old outlet went with its session
        QCOMPARE(root->session()->router().current().name, QStringLiteral("register"));

        root.reset(); // destroying the window's page must not touch what is already gone
    }
};

QTEST_MAIN(TestPageRoot)
#include "tst_PageRoot.moc"
