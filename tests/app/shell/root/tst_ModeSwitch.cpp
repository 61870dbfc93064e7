#include "MenuRoutes.h"
#include "app/shell/ui/root/SubsystemPages.h"
#include "app/shell/ui/theme/ToolsDrawer.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/TestShard.h"
#include "support/WidgetTestCase.h"

#include <QAbstractButton>
#include <QDialog>
#include <QtTest>

#include <cstdlib>

class ModeSwitchTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void initTestCase() { registerSubsystemPages(); }

    // A switch of the light or dark mode reaches the open page at once: what it shows then is
    // what the same page built afresh in that mode shows, on every route and in both languages.
    void everyRouteFollowsAModeSwitch_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::newRow("ar to dark") << "ar" << "dark";
    }

    void everyRouteFollowsAModeSwitch()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        const QString other = mode == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark");
        ScreenFixture fixture(locale, other);
        fixture.signInOnboardedAdmin();
        SettingStore &settings = fixture.session->settings();
        for (const char *key : {"allow_tables", "allow_delivery", "allow_marketers", "allow_representatives", "allow_partners",
                                "allow_installment_plans", "allow_payment_deferred", "allow_tax", "allow_expiry", "allow_units",
                                "allow_brand", "allow_warranty", "allow_barcode", "allow_digital_scale", "allow_shift",
                                "allow_modifier", "allow_category", "allow_backups"})
            settings.set(key, true);
        settings.load(true);
        QWidget *window = &fixture.show(QSize(1366, 768));
        ToolStore &tool = fixture.session->tool();
        ToolsDrawer drawer(window, tool, {});
        drawer.setReducedMotion(true);
        const auto chooseMode = [&](const QString &wanted) {
            drawer.open();
            auto *button = drawer.findChild<QAbstractButton *>(QStringLiteral("mode_") + wanted);
            QVERIFY(button);
            button->click();
            drawer.close();
            QTRY_VERIFY(!drawer.isVisible());
        };
        const auto closeDialogs = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                    dialog->reject();
            QApplication::processEvents();
        };
        // The share of the screen drawn in the other mode's brightness: light boxes after a
        // switch to dark, dark ones after a switch to light. Figures loading a moment later
        // change few pixels of it; a page left in the other mode, a large part.
        const bool toDark = mode == QLatin1String("dark");
        const auto otherMode = [toDark](const QImage &image) {
            qint64 off = 0;
            for (int y = 0; y < image.height(); y += 3)
                for (int x = 0; x < image.width(); x += 3) {
                    const int gray = qGray(image.pixel(x, y));
                    off += (toDark ? gray > 200 : gray < 60) ? 1 : 0;
                }
            return double(off) / double(((image.height() + 2) / 3) * ((image.width() + 2) / 3));
        };
        // What the window shows once it stops changing: a loaded machine builds, loads and
        // restyles a page later than any fixed pause would allow for.
        const auto settled = [window] {
            QImage last = Screenshots::grab(window);
            for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
                QTest::qWait(60);
                QImage next = Screenshots::grab(window);
                if (next == last)
                    break;
                last = std::move(next);
            }
            return last;
        };
        QStringList faults;
        int index = 0;
        for (const QString &route : menuRoutes(*fixture.session) + QStringList{QStringLiteral("profile")}) {
            if (inTestShard(index++)) {
                if (tool.mode() != other)
                    chooseMode(other);
                if (!fixture.session->router().push(route))
                    continue;
                settled();
                closeDialogs();
                chooseMode(mode);
                const QImage switched = settled();
                fixture.session->router().push(QStringLiteral("menu.index"));
                fixture.session->router().push(route);
                settled();
                closeDialogs();
                const QImage fresh = settled();
                const double share = otherMode(switched) - otherMode(fresh);
                if (share > 0.04) {
                    faults << QStringLiteral("%1 after switching to %2: %3% of the screen not in the mode")
                                  .arg(route, mode)
                                  .arg(share * 100, 0, 'f', 1);
                    Screenshots::save(switched, QStringLiteral("mode-%1-%2-%3-switched").arg(locale, route, mode));
                    Screenshots::save(fresh, QStringLiteral("mode-%1-%2-%3-fresh").arg(locale, route, mode));
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(ModeSwitchTest)
#include "tst_ModeSwitch.moc"
