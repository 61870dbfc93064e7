#include "support/ScreenFixture.h"
#include "support/Screenshots.h"

#include "app/shell/layout/DashboardLayout.h"
#include "app/shell/layout/MenuBar.h"
#include "app/shell/layout/TopBar.h"
#include "app/shell/layout/UserMenuButton.h"
#include "app/shell/pages/Login.h"
#include "app/shell/pages/Register.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormPassword.h"
#include "support/WidgetTestCase.h"

#include <QDir>
#include <QImage>
#include <QtTest>

// Renders the sign-in page and the dashboard frame offscreen in both languages and modes,
// writes the pictures (to QUVENDA_SCREENSHOT_DIR when set) and fails on a crash or a blank
// picture.
class ShellScreensTest : public WidgetTestCase
{
    Q_OBJECT

private:
    // At least a few hundred distinct colours: a real screen, not an empty fill.
    static void verifyPicture(const QImage &image, const QString &name)
    {
        QVERIFY2(!image.isNull(), qPrintable(name));
        const int colours = Screenshots::colourCount(image);
        QVERIFY2(colours > 200, qPrintable(QStringLiteral("%1: %2 colours").arg(name).arg(colours)));
        QVERIFY(Screenshots::save(image, name));
    }

private slots:
    void render_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("layout");
        QTest::newRow("ar-light") << "ar" << "light" << "horizontal";
        QTest::newRow("en-light") << "en" << "light" << "horizontal";
        QTest::newRow("ar-dark-vertical") << "ar" << "dark" << "vertical";
        QTest::newRow("en-dark-vertical") << "en" << "dark" << "vertical";
    }

    void render()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        QFETCH(QString, layout);
        ScreenFixture fixture(locale, mode);
        fixture.session->tool().setPanelMenuLayout(layout);
        ScreenFixture::addUser("admin", "secret1", true, {}, QStringLiteral("Sara Ahmed"));
        QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
        fixture.session->settings().load(true);
        RouterView &view = fixture.show();
        auto *login = fixture.page<Login>();
        QVERIFY(login);
        QTest::qWait(50);
        verifyPicture(view.grab().toImage(), QStringLiteral("login-%1").arg(QTest::currentDataTag()));

        fixture.session->auth().login("admin", "secret1");
        fixture.session->router().push(QStringLiteral("products.index"));
        QApplication::processEvents();
        QVERIFY(fixture.page<DashboardLayout>());
        QTest::qWait(50);
        if (MenuBar *bar = fixture.page<DashboardLayout>()->topBar()->menuBar()) {
            // The menu bar shares the top bar with a stretch: its entries must still show.
            QVERIFY(!bar->roots().isEmpty());
            QVERIFY(bar->roots().first()->isVisible());
            QVERIFY(bar->roots().first()->width() > 0);
        }
        verifyPicture(view.grab().toImage(), QStringLiteral("dashboard-%1").arg(QTest::currentDataTag()));

        UserMenuButton *user = fixture.page<DashboardLayout>()->topBar()->userButton();
        user->openMenu();
        QApplication::processEvents();
        QVERIFY(user->menu() && user->menu()->isVisible());
        const QImage menu = user->menu()->grab().toImage();
        QVERIFY(!menu.isNull() && menu.width() >= 250);
        Screenshots::save(menu, QStringLiteral("user-menu-%1").arg(QTest::currentDataTag()));
        user->menu()->close();
    }

    void renderAccountScreens_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::newRow("ar") << "ar" << "light";
        QTest::newRow("en-dark") << "en" << "dark";
    }

    void renderAccountScreens()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ScreenFixture fixture(locale, mode);
        RouterView &view = fixture.show();
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("register"));
        verifyPicture(view.grab().toImage(), QStringLiteral("register-%1").arg(tag));
        auto *registration = fixture.page<Register>();
        registration->nameField()->setValue(QStringLiteral("Sara Ahmed"));
        registration->usernameField()->setValue(QStringLiteral("admin"));
        registration->passwordField()->setValue(QStringLiteral("secret1"));
        registration->confirmationField()->setValue(QStringLiteral("secret1"));
        registration->submit();
        QApplication::processEvents();
        verifyPicture(view.grab().toImage(), QStringLiteral("recovery-code-%1").arg(tag));

        fixture.session->router().push(QStringLiteral("login"));
        fixture.session->router().push(QStringLiteral("forgot-password"));
        QApplication::processEvents();
        verifyPicture(view.grab().toImage(), QStringLiteral("forgot-%1").arg(tag));

        fixture.session->auth().login("admin", "secret1");
        fixture.session->router().push(QStringLiteral("home"));
        QApplication::processEvents();
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("welcome"));
        QTest::qWait(50);
        verifyPicture(view.grab().toImage(), QStringLiteral("welcome-%1").arg(tag));

        QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
        fixture.session->settings().load(true);
        fixture.session->router().push(QStringLiteral("profile"));
        QApplication::processEvents();
        verifyPicture(view.grab().toImage(), QStringLiteral("profile-%1").arg(tag));

        view.resize(420, 820);
        fixture.session->router().push(QStringLiteral("menu.index"));
        QApplication::processEvents();
        verifyPicture(view.grab().toImage(), QStringLiteral("tiles-%1").arg(tag));
    }
};

QTEST_MAIN(ShellScreensTest)
#include "tst_ShellScreens.moc"
