/*
 * Runs one long widget test in which each screen's outcome is the next screen's precondition: the
 * account made on the register page is the one signed in with, and the card clicked on the welcome
 * page decides the settings read back at the end. Progress is checked both by the router's current
 * route name and by the page widget found inside the RouterView. The closing checks read the
 * onboarded and shift flags from the tables and again through the session's settings, so a value
 * that reached just one of the two fails.
 */
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/boot/BootSequence.h"
#include "app/shell/ui/layout/AppLogo.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/RouterView.h"
#include "app/shell/ui/onboarding/Welcome.h"
#include "app/shell/ui/pages/Login.h"
#include "app/shell/ui/pages/Register.h"
#include "app/shell/ui/pages/ShellRoutes.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormPassword.h"
#include "support/TestDataDir.h"

#include "app/shell/SettingStore.h"
#include "support/WidgetTestCase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Finds the page whether the view holds it directly or wraps it in a layout, in which case the
// search goes through its children. Gives null when there is no page or it is of another type, so
// callers verify the result before using it.
template <class Page>
Page *pageOf(const RouterView &view)
{
    QWidget *page = view.page();
    if (!page)
        return nullptr;
    if (auto *direct = qobject_cast<Page *>(page))
        return direct;
    return page->findChild<Page *>();
}

// An invalid branchId, the default, leaves the branch filter out. A missing row gives an invalid
// QVariant, which differs from QVariant("true"), so the comparison fails instead of reading an
// empty result.
QVariant row(const QString &table, const QString &key, const QVariant &branchId = {})
{
    QueryBuilder query = QueryBuilder::table(table);
    query.where("key", key);
    if (branchId.isValid())
        query.where("branch_id", branchId);
    const SqlRows rows = query.first();
    return rows.isEmpty() ? QVariant() : rows.first().value("value");
}

void typeInto(FormInput *field, const QString &text)
{
    // Key clicks insert at the cursor, so old text has to go first. Typing, unlike setText, also
    // takes the input through the field's key handling and validation.
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

} // namespace

// The first start of a new installation through the real boot and the real widgets: register
// the administrator, sign in, choose "Restaurant", land on the dashboard.
class FirstStartTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void registerSignInOnboard()
    {
        // Being the first local, it is destroyed last, after the view, the boot and the session.
        TestDataDir dir;
        AppLogo::setReducedMotion(true);
        LocalStorage::shared().clear();
        registerShellPages();
        auto session = std::make_unique<PageSession>();
        BootSequence boot(*session, nullptr);
        boot.start();
        // Waiting keeps the event loop running for up to 20 seconds. Failure is checked separately
        // on the next line so that the boot's own message ends up in the report.
        QTRY_VERIFY_WITH_TIMEOUT(boot.isFinished(), 20000);
        QVERIFY2(!boot.hasFailed(), qPrintable(boot.errorMessage()));
        QCOMPARE(session->router().current().name, QStringLiteral("register"));

        RouterView view(*session);
        view.resize(1280, 800);
        view.show();
        QApplication::processEvents();

        auto *registration = pageOf<Register>(view);
        QVERIFY(registration);
        typeInto(registration->nameField(), "Mona Salem");
        typeInto(registration->mobileField(), "+201001234567");
        typeInto(registration->usernameField(), "mona");
        typeInto(registration->passwordField(), "Shop#2026");
        typeInto(registration->confirmationField(), "Shop#2026");
        QTest::mouseClick(registration->submitButton(), Qt::LeftButton);
        // Checked straight after the click with no waiting, so submitting has to store the account
        // before the click returns.
        QVERIFY(AuthStore::hasAdminAccount());
        QVERIFY(!registration->shownRecoveryCode().isEmpty());
        registration->findChild<QCheckBox *>()->setChecked(true);
        QTest::mouseClick(registration->continueButton(), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(session->router().current().name, QStringLiteral("login"));

        auto *login = pageOf<Login>(view);
        QVERIFY(login);
        typeInto(login->identifierField(), "mona");
        typeInto(login->passwordField(), "Shop#2026");
        QTest::mouseClick(login->submitButton(), Qt::LeftButton);
        QVERIFY(session->auth().isLoggedIn());
        // The welcome-back screen, then the guard holds the new shop on the welcome page.
        QTRY_COMPARE_WITH_TIMEOUT(session->router().current().name, QStringLiteral("welcome"), 5000);
        QApplication::processEvents();

        auto *welcome = pageOf<Welcome>(view);
        QVERIFY(welcome);
        QPushButton *restaurant = welcome->cardFor("restaurant");
        QCOMPARE(restaurant->accessibleName(), t("Restaurant"));
        QTest::mouseClick(restaurant, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(session->router().current().name, QStringLiteral("home"), 5000);
        QApplication::processEvents();
        QVERIFY(pageOf<DashboardLayout>(view));

        // Shift use is stored per branch, so this lookup passes branch 1; the other three settings
        // are read from the table without a branch.
        QCOMPARE(row("branch_settings", "allow_shift", 1), QVariant("true"));
        QCOMPARE(row("settings", "business_category"), QVariant("restaurant"));
        QCOMPARE(row("settings", "onboarded"), QVariant("true"));
        QCOMPARE(row("settings", "invoice_design"), QVariant("thermal_80"));
        QVERIFY(session->settings().isOnboarded());
        QVERIFY(session->settings().allowShift());

        view.close();
        session.reset();
        LocalStorage::shared().clear();
    }
};

QTEST_MAIN(FirstStartTest)
#include "tst_FirstStart.moc"
