#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/layout/RouterView.h"
#include "app/shell/ui/root/PageRoot.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/layout/AppLogo.h"
#include "app/shell/ui/theme/ToolsButton.h"
#include "app/shell/ui/theme/ToolsDrawer.h"
#include "support/FixedMotionPreference.h"
#include "support/TestDataDir.h"
#include "support/WidgetTestCase.h"

#include <QPushButton>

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

    // The window shows before anything of the page is built: its first frame is the loader's
    // background in the user's mode (no white flash in the dark), drawn before any session,
    // store or text exists; the session boots on the first turn of the event loop.
    void firstFrameIsTheLoadersBackground_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QColor>("background");
        QTest::newRow("light") << QStringLiteral("light") << QColor(Qt::white);
        QTest::newRow("dark") << QStringLiteral("dark") << QColor(0x18, 0x18, 0x1b);
    }

    void firstFrameIsTheLoadersBackground()
    {
        QFETCH(QString, mode);
        QFETCH(QColor, background);
        TestDataDir dir;
        LocalStorage::shared().clear();
        LocalStorage::shared().setItem(QString::fromLatin1(ToolStore::ModeKey), mode);
        auto root = std::make_unique<PageRoot>();
        root->resize(640, 400);
        QVERIFY(!root->session());
        const QImage frame = root->grab().toImage();
        QCOMPARE(frame.pixelColor(frame.rect().center()), background);
        QTRY_VERIFY_WITH_TIMEOUT(root->view() != nullptr, 20000);
        root.reset();
        LocalStorage::shared().clear();
    }

    // The first screen already carries the tools button, so a new owner can switch to
    // English before signing up; the reloaded page is English and the button moves to the
    // other corner. The system's wish for less motion reaches every animated piece.
    void toolsOnTheFirstScreen_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("no preference") << false;
        QTest::newRow("reduced motion") << true;
    }

    void toolsOnTheFirstScreen()
    {
        QFETCH(bool, reduce);
        FixedMotionPreference motion(reduce ? MotionPreference::Choice::Reduce : MotionPreference::Choice::NoPreference);
        TestDataDir dir;
        LocalStorage::shared().clear();
        auto root = std::make_unique<PageRoot>();
        root->resize(1280, 800);
        root->show();
        QTRY_VERIFY_WITH_TIMEOUT(root->toolsButton() != nullptr, 20000);
        QCOMPARE(AppLogo::reducedMotion(), reduce);
        ToolsButton *button = root->toolsButton();
        QVERIFY(button->isVisible());
        QVERIFY(button->geometry().right() < 200); // Arabic: the bottom-left corner
        QVERIFY(button->geometry().bottom() > 700);
        const QPointer<ToolsButton> old(button);
        const QString shots = qEnvironmentVariable("QUVENDA_SCREENSHOT_DIR");
        if (!reduce && !shots.isEmpty()) {
            QTest::qWait(800);
            root->grab().save(shots + QStringLiteral("/first-screen-tools-ar.png"));
        }
        ToolsDrawer *drawer = button->openDrawer();
        QCOMPARE(drawer->reducedMotion(), reduce);
        auto *english = drawer->findChild<QPushButton *>(QStringLiteral("locale_en"));
        QVERIFY(english);
        english->click();
        QTRY_VERIFY_WITH_TIMEOUT(old.isNull() && root->toolsButton()
                                     && root->session()->tool().locale() == QLatin1String("en"),
                                 20000);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QVERIFY(root->toolsButton()->geometry().left() > 1000); // English: the bottom-right corner
        if (!reduce && !shots.isEmpty()) {
            QTest::qWait(800); // the loader fades out
            root->grab().save(shots + QStringLiteral("/first-screen-tools-en.png"));
            root->toolsButton()->openDrawer();
            QTest::qWait(400);
            root->grab().save(shots + QStringLiteral("/first-screen-drawer-en.png"));
        }
        QCOMPARE(root->session()->router().current().name, QStringLiteral("register"));
        root.reset();
        LocalStorage::shared().clear();
        AppLogo::setReducedMotion(false);
    }
};

QTEST_MAIN(TestPageRoot)
#include "tst_PageRoot.moc"
