/*
 * Exercises the loader overlay without a boot sequence: its look from stored preferences, its
 * clock, its status line, and its two ways to end. Values travel from the storages through
 * LoaderPrefs::read into the overlay's constructor; tests that need no storage fill in a
 * LoaderPrefs by hand. Finishing lets the loader fade and leave, while an error stops the clock
 * and holds it in the failed state for good. Only from that state can the connection editor be
 * opened, and a valid save there asks for a retry.
 */
#include "app/i18n/Translator.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/SessionStorage.h"
#include "app/shell/ui/boot/LoaderMascot.h"
#include "app/shell/ui/boot/LoaderOverlay.h"
#include "app/shell/ui/boot/DbConfigEditor.h"
#include "app/data/DbConfig.h"
#include "support/TestDataDir.h"
#include "support/WidgetTestCase.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestLoaderOverlay : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void init()
    {
        WidgetTestCase::init();
        LocalStorage::shared().clear();
        SessionStorage::shared().clear();
    }

    void prefs_data()
    {
        QTest::addColumn<QString>("colorName");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("bootLocale");
        // An unknown value falls back on its own: red becomes the default blue while the stored
        // English stays, and in the next row fr becomes Arabic while emerald stays.
        QTest::newRow("unknown colour is blue") << "red" << "en" << "#3b82f6" << "en";
        QTest::newRow("unknown locale is Arabic") << "emerald" << "fr" << "#10b981" << "ar";
        QTest::newRow("nothing stored") << "" << "" << "#3b82f6" << "ar";
        QTest::newRow("yellow") << "yellow" << "ar" << "#eab308" << "ar";
    }
    void prefs()
    {
        QFETCH(QString, colorName);
        QFETCH(QString, locale);
        QFETCH(QString, primary);
        QFETCH(QString, bootLocale);
        TestDataDir dir;
        // An empty cell means the key is not stored at all, which is a different case from storing
        // an empty string.
        if (!colorName.isEmpty())
            LocalStorage::shared().setItem("colorName", colorName);
        if (!locale.isEmpty())
            LocalStorage::shared().setItem("locale", locale);
        const LoaderPrefs prefs = LoaderPrefs::read(LocalStorage::shared(), SessionStorage::shared());
        QCOMPARE(prefs.primary.name(), primary);
        QCOMPARE(prefs.locale, bootLocale);

        LoaderOverlay loader(prefs);
        QCOMPARE(loader.layoutDirection(), bootLocale == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // translateIn() names the locale outright, so the expected text does not depend on the
        // language the translator is set to at the time.
        QCOMPARE(loader.statusText(), Translator::instance().translateIn(bootLocale, "Starting the app..."));
        if (bootLocale == "ar")
            QCOMPARE(loader.statusText(), QStringLiteral("جارٍ تشغيل التطبيق..."));
    }

    void dark_mode_background()
    {
        TestDataDir dir;
        LocalStorage::shared().setItem("mode", "dark");
        const LoaderPrefs prefs = LoaderPrefs::read(LocalStorage::shared(), SessionStorage::shared());
        QVERIFY(prefs.dark);
        QCOMPARE(prefs.background().name(), QStringLiteral("#18181b"));
    }

    void elapsed_text_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "00:00";
        // Part seconds are cut off, not rounded: 999 ms is still 00:00, and 61500 ms is one minute
        // and 1.5 seconds, shown as 01:01.
        QTest::newRow("under a second") << qint64(999) << "00:00";
        QTest::newRow("a minute and a bit") << qint64(61500) << "01:01";
        QTest::newRow("an hour less a moment") << qint64(3599999) << "59:59";
        // Minutes run on past 59 instead of turning into hours, so 3600000 ms reads 60:00.
        QTest::newRow("an hour") << qint64(3600000) << "60:00";
    }
    void elapsed_text()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(LoaderOverlay::formatElapsed(ms), text);
    }

    void timer_ticks_every_half_second()
    {
        LoaderPrefs prefs;
        LoaderOverlay loader(prefs);
        QVERIFY(loader.isTimerRunning());
        // The text is 00:01 only from 1000 to 1999 ms, so a limit of 1800 ms leaves room for a
        // late tick while the text still holds.
        QTRY_COMPARE_WITH_TIMEOUT(loader.timerText(), QStringLiteral("00:01"), 1800);
    }

    void steps_write_their_status()
    {
        LoaderPrefs prefs;
        prefs.locale = "en";
        LoaderOverlay loader(prefs);
        loader.setBootStatus("db");
        QCOMPARE(loader.statusText(), QStringLiteral("Configuring database..."));
        loader.setBootStatus("ui");
        QCOMPARE(loader.statusText(), QStringLiteral("Preparing interface..."));
        // A step name without a text of its own leaves the last status standing instead of
        // blanking the line.
        loader.setBootStatus("unknown");
        QCOMPARE(loader.statusText(), QStringLiteral("Preparing interface..."));
    }

    void reload_shows_only_the_mascot_and_leaves_fast()
    {
        TestDataDir dir;
        SessionStorage::shared().setItem("celebratedThisLaunch", "1");
        QWidget window;
        auto *loader = new LoaderOverlay(LoaderPrefs::read(LocalStorage::shared(), SessionStorage::shared()), &window);
        window.show();
        QVERIFY(!loader->statusVisible());
        QSignalSpy removed(loader, &LoaderOverlay::removed);
        // The clock starts before finish(), so the measured time covers the whole fade delay and
        // the lower bound holds.
        QElapsedTimer clock;
        clock.start();
        loader->finish(false);
        QCOMPARE(loader->mascot()->mood(), LoaderMascot::Mood::Working);
        QVERIFY(removed.wait(2000));
        QVERIFY(clock.elapsed() >= LoaderOverlay::fadeDelayMs(false));
        // The loader may take at most 1100 ms beyond its fade delay. The spy's two seconds only
        // keep the test from hanging.
        QVERIFY(clock.elapsed() < LoaderOverlay::fadeDelayMs(false) + 700 + 400);
    }

    void failure_is_final()
    {
        LoaderPrefs prefs;
        // A reload hides the status line, which makes this the harder case: the failure has to
        // bring it back.
        prefs.isReload = true;
        LoaderOverlay loader(prefs);
        QTest::ignoreMessage(QtWarningMsg, "Boot failed: disk I/O error");
        loader.showError("disk I/O error");
        QCOMPARE(loader.state(), LoaderOverlay::State::Failed);
        QVERIFY(loader.statusVisible());   // shown again after a reload
        QVERIFY(!loader.isTimerRunning());
        QVERIFY(loader.isTimerError());
        // No locale was set on these preferences, so the title appears in Arabic, the default.
        QCOMPARE(loader.statusText(), QStringLiteral("تعذّر بدء التطبيق"));
        QCOMPARE(loader.detailText(), QStringLiteral("disk I/O error"));
        QCOMPARE(loader.mascot()->mood(), LoaderMascot::Mood::Failed);
        loader.finish(true);   // nothing turns a failure into a success
        QCOMPARE(loader.state(), LoaderOverlay::State::Failed);
    }

    void connection_editor_saves_and_asks_for_a_retry()
    {
        TestDataDir dir;
        // The file needs a real password from the start, since the test follows it through the
        // editor and back to disk.
        DbConfig::writeText(R"({"host": "backoffice", "password": "s3cret"})");
        LoaderPrefs prefs;
        LoaderOverlay loader(prefs);
        loader.resize(900, 1000);
        loader.showDbConfigEditor();
        QVERIFY(!loader.dbConfigEditor()); // only the failure screen offers it
        QTest::ignoreMessage(QtWarningMsg, "Boot failed: Access denied");
        loader.showError("Access denied");
        loader.showDbConfigEditor();
        loader.showDbConfigEditor(); // once
        DbConfigEditor *editor = loader.dbConfigEditor();
        QVERIFY(editor);
        QCOMPARE(loader.findChildren<DbConfigEditor *>().size(), 1);
        // The editor never shows the stored password; a placeholder stands in its place.
        QVERIFY(!editor->textEdit()->toPlainText().contains("s3cret"));
        QCOMPARE(editor->findChild<QLabel *>("ql-config-title")->text(), QStringLiteral("إعدادات اتصال MariaDB"));
        QCOMPARE(editor->findChild<QLabel *>("ql-config-path")->text(), DbConfig::path());
        QVERIFY(loader.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("loader_db_config_editor.png")));

        QSignalSpy retry(&loader, &LoaderOverlay::retryRequested);
        // Taken after the editor opened, so the comparison below shows that a refused save leaves
        // the file exactly as it was.
        const QString before = DbConfig::readText();
        // Text that is not JSON gives a message and nothing else: no write, no retry, and the
        // button stays enabled for another attempt.
        editor->textEdit()->setPlainText("{bad");
        editor->saveButton()->click();
        QVERIFY(editor->messageText().startsWith(QStringLiteral("صيغة JSON غير صحيحة: ")));
        QVERIFY(editor->saveButton()->isEnabled());
        QCOMPARE(DbConfig::readText(), before);
        QCOMPARE(retry.size(), 0);

        // Saving the placeholder unchanged means keeping the old password. The file ends up with
        // the new host db2 and still s3cret, not the placeholder text.
        editor->textEdit()->setPlainText(QString(R"({"host": "db2", "password": "%1"})").arg(DbConfig::PasswordPlaceholder));
        editor->saveButton()->click();
        QCOMPARE(retry.size(), 1);
        QVERIFY(editor->messageText().isEmpty());
        QCOMPARE(DbConfig::read().value("host").toString(), QStringLiteral("db2"));
        QCOMPARE(DbConfig::read().value("password").toString(), QStringLiteral("s3cret"));
    }
};

QTEST_MAIN(TestLoaderOverlay)
#include "tst_LoaderOverlay.moc"
