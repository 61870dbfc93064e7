/*
 * Boots the shell in-process against a test data directory and checks where it ends: the current
 * route, the loader's state and what the two storages keep. A test first puts stored values in
 * place, then builds the session, the window with its loader, and the boot sequence on top of
 * them. Mount, migration and hooks are set before the start, since the boot runs through them on
 * the event loop. Success and failure both count as finished, so each test goes on to tell them
 * apart.
 */
#include "support/ShellFixture.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/Router.h"
#include "app/shell/SessionStorage.h"
#include "app/shell/ui/boot/BootSequence.h"
#include "app/shell/ui/boot/LoaderOverlay.h"
#include "app/shell/ui/boot/LoaderMascot.h"
#include "support/WidgetTestCase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The preferences are read at this moment, so a stored locale or celebration mark has to be in
// place before the call. The window is handed over as the parent, and no test deletes the loader
// itself.
LoaderOverlay *makeLoader(QWidget *window)
{
    return new LoaderOverlay(LoaderPrefs::read(LocalStorage::shared(), SessionStorage::shared()), window);
}

// Spins the event loop for up to 20 seconds and returns false on a timeout. True means only that
// the boot came to an end: the failing cases pass through here too and look at hasFailed() or the
// failed signal afterwards.
bool runBoot(BootSequence &boot)
{
    boot.start();
    return QTest::qWaitFor([&] { return boot.isFinished(); }, 20000);
}

} // namespace

class TestBootSequence : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void init()
    {
        // This slot hides the base class's init(), which therefore has to be called by name. The
        // storages are shared by the whole process, so a token or celebration mark left by one
        // test would change the next one's boot.
        WidgetTestCase::init();
        LocalStorage::shared().clear();
        SessionStorage::shared().clear();
    }

    void empty_database_ends_on_registration()
    {
        TestDataDir dir;
        PageSession session;
        QWidget window;
        LoaderOverlay *loader = makeLoader(&window);
        BootSequence boot(session, loader);
        bool mounted = false;
        boot.setMount([&](PageSession &) { mounted = true; });
        // The spy is connected before the boot starts. The wait at the end counts only a removal
        // that arrives during it, so the boot has to report its end while the loader is still
        // fading.
        QSignalSpy removed(loader, &LoaderOverlay::removed);
        QVERIFY(runBoot(boot));
        QVERIFY2(!boot.hasFailed(), qPrintable(boot.errorMessage()));
        QVERIFY(mounted);
        // No migration function is set here, so rows in this table show that the boot's own
        // migrations ran on the empty database.
        QVERIFY(QueryBuilder::table("migrations").count() > 0);
        QVERIFY(QueryBuilder::table("users").count() == 0);
        QCOMPARE(session.router().current().name, QStringLiteral("register"));
        // The first boot of the run celebrates, then the loader leaves.
        QCOMPARE(SessionStorage::shared().getItem("celebratedThisLaunch"), QStringLiteral("1"));
        QCOMPARE(loader->mascot()->mood(), LoaderMascot::Mood::Celebrating);
        QVERIFY(removed.wait(LoaderOverlay::fadeDelayMs(true) + 1500));
    }

    void deleted_user_is_sent_to_sign_in()
    {
        ShellFixture fixture;
        // The admin keeps the users table from being empty once the cashier is gone; with no users
        // at all the boot ends on register, as in the test above.
        ShellFixture::addUser("admin", "secret1", true);
        const qint64 cashier = ShellFixture::addUser("cashier", "secret1", false);
        fixture.session->auth().login("cashier", "secret1");
        QVERIFY(LocalStorage::shared().contains("token"));
        // The row is deleted behind the session's back, so the stored token still names a user who
        // no longer exists when the next boot reads it.
        QueryBuilder::table("users").where("id", cashier).destroy();

        PageSession &session = fixture.reboot();
        QWidget window;
        BootSequence boot(session, makeLoader(&window));
        boot.setReducedMotion(true);
        QVERIFY(runBoot(boot));
        QVERIFY2(!boot.hasFailed(), qPrintable(boot.errorMessage()));
        QCOMPARE(session.router().current().name, QStringLiteral("login"));
        QVERIFY(!session.auth().isLoggedIn());
        QVERIFY(!LocalStorage::shared().contains("token"));
    }

    void failing_migration_shows_the_failure_screen_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::newRow("english") << "en" << "Failed to start the application";
        QTest::newRow("arabic") << "ar" << "تعذّر بدء التطبيق";
    }
    void failing_migration_shows_the_failure_screen()
    {
        // The expected warning is announced before the boot, and the test also fails if it never
        // comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Boot failed: "));
        QFETCH(QString, locale);
        QFETCH(QString, title);
        TestDataDir dir;
        LocalStorage::shared().setItem("locale", locale);
        PageSession session;
        QWidget window;
        LoaderOverlay *loader = makeLoader(&window);
        BootSequence boot(session, loader);
        // Replaces the real migrations with one that works and one that alters a table nobody
        // created, so SQLite's own message can be looked for in the detail text.
        boot.setMigrate([] {
            MigrationRunner::runMigrations(*QueryBuilder::open(),
                                           {{"001_fine", "CREATE TABLE fine (id INTEGER PRIMARY KEY);", false},
                                            {"002_broken", "ALTER TABLE missing_table ADD COLUMN x TEXT;", false}});
        });
        bool mounted = false;
        boot.setMount([&](PageSession &) { mounted = true; });
        QSignalSpy failed(&boot, &BootSequence::failed);
        QVERIFY(runBoot(boot));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!mounted);
        // The boot stops where the migration failed and goes no further; a complete run ends on
        // step 10.
        QCOMPARE(boot.step(), 1);
        QCOMPARE(loader->state(), LoaderOverlay::State::Failed);
        QCOMPARE(loader->statusText(), title);
        QVERIFY2(loader->detailText().contains("no such table: missing_table"), qPrintable(loader->detailText()));
        QVERIFY(loader->isTimerError());
        QVERIFY(!loader->isTimerRunning());
        // A failed boot must not use up the celebration, which the first successful one still has
        // to show.
        QVERIFY(!SessionStorage::shared().contains("celebratedThisLaunch"));
        // There is no retry: the screen stays.
        QTest::qWait(300);
        QCOMPARE(loader->state(), LoaderOverlay::State::Failed);
    }

    // A database that cannot be opened or written (a folder that cannot be made, a file that
    // may only be read) tells the shop what is wrong in its language, not SQLite's "unable
    // to open database file" or "attempt to write a readonly database".
    void unwritable_database_shows_the_translated_failure_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("blockedByFile");
        QTest::newRow("read-only database file, ar") << "ar" << false;
        QTest::newRow("read-only database file, en") << "en" << false;
        QTest::newRow("folder that cannot be made, ar") << "ar" << true;
        QTest::newRow("folder that cannot be made, en") << "en" << true;
    }
    void unwritable_database_shows_the_translated_failure()
    {
        QFETCH(QString, locale);
        QFETCH(bool, blockedByFile);
        TestDataDir dir;
        if (!dir.serverDatabase().isEmpty())
            QSKIP("the server build keeps no database file");
        const QString folder = dir.configDir();
        if (blockedByFile) {
            // A plain file now takes the folder's path, so the folder can be neither found nor
            // created there.
            QDir(folder).removeRecursively();
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QFile file(dir.databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            // The file exists but is empty and may only be read, so it is the first write that has
            // to fail, not the search for the file.
            QFile::setPermissions(dir.databasePath(), QFile::ReadOwner);
            // Root ignores file permissions. If the file opens for writing after all, the
            // read-only case cannot be staged and the row is skipped.
            if (file.open(QIODevice::WriteOnly))
                QSKIP("this user writes into read-only files (root)");
            // Told once as the connection turns on its journal mode, once as the migration fails.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[db\\] could not enable WAL: "));
            // Each call covers one message. The read-only file gives DB_READ_ONLY twice, here and
            // in the common lines below, while the blocked folder gives it once.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[db\\] DB_READ_ONLY: "));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Boot failed: "));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[db\\] DB_READ_ONLY: "));
        LocalStorage::shared().setItem("locale", locale);
        PageSession session;
        QWidget window;
        LoaderOverlay *loader = makeLoader(&window);
        BootSequence boot(session, loader);
        QVERIFY(runBoot(boot));
        QVERIFY(boot.hasFailed());
        // The expected text comes from t(), so the translator must stand on the row's locale
        // before the comparison.
        Translator::instance().setLocale(locale);
        QCOMPARE(loader->detailText(), t("The database cannot be changed: it is read-only."));
        // If the Arabic entry were missing and both sides showed the English text, the comparison
        // above would still pass; this line would not.
        if (locale == "ar")
            QVERIFY(!loader->detailText().contains("database"));
    }

    void start_hooks_run_after_the_mount_and_cannot_fail_the_boot()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("first failed: bridge missing"));
        TestDataDir dir;
        QStringList order;
        // The hook records its name before it throws, so the order list shows both that it ran and
        // that the second one ran after its failure.
        BootSequence::addStartHook("first", [&](PageSession &) { order << "hook"; throw AppError("bridge missing"); });
        BootSequence::addStartHook("second", [&](PageSession &) { order << "second"; });
        PageSession session;
        QWidget window;
        BootSequence boot(session, makeLoader(&window));
        boot.setMount([&](PageSession &) { order << "mount"; });
        QVERIFY(runBoot(boot));
        // Hooks belong to the class, not to one boot, and these two refer to the local order list.
        // They have to be gone before it is, or a later boot would call them.
        BootSequence::removeStartHook("first");
        BootSequence::removeStartHook("second");
        QVERIFY(!boot.hasFailed());
        QCOMPARE(order, (QStringList{"mount", "hook", "second"}));
        QCOMPARE(boot.step(), 10);
    }

    void second_boot_of_the_run_does_not_celebrate()
    {
        TestDataDir dir;
        SessionStorage::shared().setItem("celebratedThisLaunch", "1");
        PageSession session;
        QWidget window;
        LoaderOverlay *loader = makeLoader(&window);
        // The stored mark alone makes the loader hide its status line, before the boot has begun.
        QVERIFY(!loader->statusVisible());
        BootSequence boot(session, loader);
        QSignalSpy removed(loader, &LoaderOverlay::removed);
        QVERIFY(runBoot(boot));
        QCOMPARE(loader->mascot()->mood(), LoaderMascot::Mood::Working);
        QVERIFY(removed.wait(LoaderOverlay::fadeDelayMs(false) + 1200));
    }
};

QTEST_MAIN(TestBootSequence)
#include "tst_BootSequence.moc"
