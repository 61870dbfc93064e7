#include "support/ScreenFixture.h"

#include "app/backups/BackupOperations.h"
#include "app/backups/BackupStore.h"
#include "app/backups/LocalBackupStorage.h"
#include "app/backups/ui/BackupProgressDialog.h"
#include "app/backups/ui/BackupsPage.h"
#include "app/backups/ui/BackupsPages.h"
#include "app/data/FileStore.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QDir>
#include <QTableWidget>
#include <QtTest>

namespace {

QString outputDir()
{
    const QString dir = qEnvironmentVariable("QUVENDA_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/quvenda-shots"));
    QDir().mkpath(dir);
    return dir;
}

void signIn(ScreenFixture &fixture, bool admin, const QStringList &permissions = {})
{
    QVariant role;
    if (!admin)
        role = ScreenFixture::addRole("cashier", permissions);
    ScreenFixture::addUser("owner", "secret1", admin, role);
    QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
    fixture.session->settings().load(true);
    fixture.show();
    fixture.session->auth().login("owner", "secret1");
}

} // namespace

class TestBackupsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerBackupsPages(); }

    void render_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void render()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        signIn(fixture, true);
        BackupOperations().createBackup({}, true);
        fileStore().create(LocalBackupStorage::folder() + "/shop-before-inventory.qbk", QByteArray(2500000, 'x').prepend("QBE1"));
        fixture.session->router().push("backups.index");
        QApplication::processEvents();
        auto *page = fixture.page<DashboardLayout>()->findChild<BackupsPage *>();
        QVERIFY(page);
        QCOMPARE(page->table()->rowCount(), 2);
        page->setSelection({"shop-before-inventory.qbk"});
        QTest::qWait(50);
        const QImage picture = fixture.view->grab().toImage();
        QVERIFY(picture.save(outputDir() + "/backups-" + locale + ".png"));

        // the progress dialog while a create runs, and the toast after it
        page->setSelection({});
        page->createBackup();
        QVERIFY(page->store().busy());
        auto *dialog = page->findChild<BackupProgressDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->grab().toImage().save(outputDir() + "/backups-progress-" + locale + ".png");
        QTRY_VERIFY_WITH_TIMEOUT(!page->store().busy(), 20000);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(page->table()->rowCount(), 3);
        QVERIFY(!fixture.toasts->toasts().isEmpty());
    }

    void notAllowedGoesHome()
    {
        ScreenFixture fixture("en");
        signIn(fixture, false, {"home.view"});
        fixture.session->router().push("backups.index");
        QTRY_COMPARE(fixture.session->router().current().name, QString("home"));
    }
};

QTEST_MAIN(TestBackupsPage)
#include "tst_BackupsPage.moc"
