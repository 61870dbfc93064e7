#include "ScreenFixture.h"

#include "app/shell/layout/DashboardLayout.h"
#include "app/shell/pages/Login.h"

#include <QDir>
#include <QImage>
#include <QtTest>

// Renders the sign-in page and the dashboard frame offscreen in both languages and modes,
// writes the pictures (to QUVENDA_SCREENSHOT_DIR when set) and fails on a crash or a blank
// picture.
class ShellScreensTest : public QObject
{
    Q_OBJECT

private:
    static QString outputDir()
    {
        const QString dir = qEnvironmentVariable("QUVENDA_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/quvenda-shots"));
        QDir().mkpath(dir);
        return dir;
    }

    // At least a few hundred distinct colours: a real screen, not an empty fill.
    static void verifyPicture(const QImage &image, const QString &name)
    {
        QVERIFY2(!image.isNull(), qPrintable(name));
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 200, qPrintable(QStringLiteral("%1: %2 colours").arg(name).arg(colours.size())));
        QVERIFY(image.save(outputDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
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
        verifyPicture(view.grab().toImage(), QStringLiteral("dashboard-%1").arg(QTest::currentDataTag()));
    }
};

QTEST_MAIN(ShellScreensTest)
#include "tst_ShellScreens.moc"
