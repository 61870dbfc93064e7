/*
 * Drives the backups screen in a real window and checks what a user would see: rows, sizes,
 * colours, dialogs and toasts. A page test builds a ScreenFixture, signs a user in, puts backup
 * files in local storage and then pushes the "backups.index" route, after which the page is looked
 * up under the dashboard layout. Creating and restoring go on after the call returns, so the tests
 * let the event loop run until the store is no longer busy or a toast or dialog appears. The
 * database check and the table names are tested without opening the page.
 */
#include "support/ScreenFixture.h"

#include "app/backups/BackupOperations.h"
#include "app/backups/BackupStore.h"
#include "app/backups/LocalBackupStorage.h"
#include "app/backups/ui/BackupProgressDialog.h"
#include "app/backups/ui/BackupTableName.h"
#include "app/backups/ui/BackupsPage.h"
#include "app/backups/ui/BackupsRoutes.h"
#include "app/backups/ui/DatabaseCheck.h"
#include "app/backups/ui/PassphraseDialog.h"
#include "app/backups/BackupCipher.h"
#include "app/backups/BackupPassphrase.h"
#include "app/backups/SnapshotReadConnection.h"
#include "app/archive/Zip.h"
#include "app/shell/ui/ToastWindow.h"
#include "app/data/FileStore.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/data/SchemaReader.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

namespace {

// The environment variable, when set, wins over the folder under the temp path. The folder is made
// here because QImage::save does not create missing folders; mkpath also succeeds when it already
// exists.
QString outputDir()
{
    const QString dir = qEnvironmentVariable("QUVENDA_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/quvenda-shots"));
    QDir().mkpath(dir);
    return dir;
}

// Must run before a test pushes a route. An admin gets no role, so `permissions` counts only when
// `admin` is false; the user then holds a "cashier" role with just those permissions.
void signIn(ScreenFixture &fixture, bool admin, const QStringList &permissions = {})
{
    QVariant role;
    if (!admin)
        role = ScreenFixture::addRole("cashier", permissions);
    ScreenFixture::addUser("owner", "secret1", admin, role);
    // The row goes straight into the table, past the session's settings object, so the load has to
    // come after it. The upsert is keyed on "key", so an existing "onboarded" row is updated and
    // not doubled.
    QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
    fixture.session->settings().load(true);
    fixture.show();
    fixture.session->auth().login("owner", "secret1");
}

} // namespace

// Qt Test runs a slot once per row of its `_data` slot. The fixture is a local of the test, so
// each row starts with a new one, and it is torn down even when a failed QVERIFY returns early.
class TestBackupsPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the pages are registered by the time a test pushes
    // "backups.index".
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
        // Filler behind a "QBE1" prefix, 2,500,004 bytes in all. This test lists, selects and
        // pictures the file but does not restore it, so the content need not decrypt.
        fileStore().create(LocalBackupStorage::folder() + "/shop-before-inventory.qbk", QByteArray(2500000, 'x').prepend("QBE1"));
        fixture.session->router().push("backups.index");
        QApplication::processEvents();
        auto *page = fixture.page<DashboardLayout>()->findChild<BackupsPage *>();
        QVERIFY(page);
        // One row for the backup made above and one for the file written by hand; the create
        // further down brings it to 3.
        QCOMPARE(page->table()->rowCount(), 2);
        page->setSelection({"shop-before-inventory.qbk"});
        QTest::qWait(50);
        const QImage picture = fixture.view->grab().toImage();
        QVERIFY(picture.save(outputDir() + "/backups-" + locale + ".png"));

        // the progress dialog while a create runs, and the toast after it
        page->setSelection({});
        page->createBackup();
        // Checked with no event loop in between: the store has to be busy as soon as
        // createBackup() returns. The dialog may show a little later, so its visibility is waited
        // for.
        QVERIFY(page->store().busy());
        auto *dialog = page->findChild<BackupProgressDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->grab().toImage().save(outputDir() + "/backups-progress-" + locale + ".png");
        // A real backup runs here, hence 20 seconds in place of the 5 that QTRY_VERIFY allows. The
        // dialog must already be hidden when busy turns false, as the next check does not wait.
        QTRY_VERIFY_WITH_TIMEOUT(!page->store().busy(), 20000);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(page->table()->rowCount(), 3);
        QVERIFY(!fixture.toasts->toasts().isEmpty());
    }

    // A year's backup runs to hundreds of megabytes: its size reads whole in its cell, in
    // either language (the files are sparse: no disk is spent on them).
    void sizesReadWhole_data() { render_data(); }
    void sizesReadWhole()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        signIn(fixture, true);
        // The sizes are 181 MiB, 1023 MiB (one short of a gibibyte) and 12 GiB. The cast to qint64
        // comes before the shift because 12 << 30 is 12,884,901,888, too large for a 32-bit int.
        for (const auto &[name, bytes] : {std::pair{"year-end.qbk", qint64(181) << 20}, std::pair{"two-years.qbk", qint64(1023) << 20},
                                          std::pair{"five-years.qbk", qint64(12) << 30}}) {
            const QString path = LocalBackupStorage::folder() + "/" + name;
            fileStore().create(path, "QBE1");
            // The file is created with 4 bytes and then stretched to its full length, before the
            // page is opened and lists it.
            QVERIFY(QFile::resize(fileStore().fullPath(path), bytes));
        }
        fixture.session->router().push("backups.index");
        QApplication::processEvents();
        auto *page = fixture.page<DashboardLayout>()->findChild<BackupsPage *>();
        QVERIFY(page);
        QCOMPARE(page->table()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            auto *size = page->table()->cellWidget(row, 3)->findChild<QLabel *>();
            QVERIFY(size);
            const QWidget *cell = size->parentWidget();
            // Two ways to lose text are ruled out: a label narrower than its hint, and one running
            // past its cell. right() is left + width - 1, so a label at x 10 and 90 wide ends at
            // 99 and just fits a cell of 100.
            QVERIFY2(size->width() >= size->sizeHint().width() && size->geometry().right() < cell->width(),
                     qPrintable(QString("\"%1\" is %2 px wide and ends at %3 in a cell of %4, needs %5").arg(size->text()).arg(size->width())
                                    .arg(size->geometry().right()).arg(cell->width()).arg(size->sizeHint().width())));
        }
    }

    // The warning about the built-in passphrase is a box of the theme's warning colour with
    // readable text in either mode, also right after a switch of mode on the open page.
    void passphraseWarningReadsInEitherMode_data()
    {
        // The first two rows open the page in the mode they test; the last two open it in the
        // opposite mode and switch while it is showing.
        QTest::addColumn<QString>("startMode");
        QTest::addColumn<QString>("mode");
        QTest::newRow("dark") << "dark" << "dark";
        QTest::newRow("light") << "light" << "light";
        QTest::newRow("switched to dark") << "light" << "dark";
        QTest::newRow("switched to light") << "dark" << "light";
    }

    void passphraseWarningReadsInEitherMode()
    {
        QFETCH(QString, startMode);
        QFETCH(QString, mode);
        ScreenFixture fixture("en", startMode);
        signIn(fixture, true);
        fixture.session->router().push("backups.index");
        QApplication::processEvents();
        auto *page = fixture.page<DashboardLayout>()->findChild<BackupsPage *>();
        QVERIFY(page);
        auto *warning = page->findChild<QLabel *>("backupWarning");
        QVERIFY(warning && warning->isVisible());
        if (mode != startMode) {
            ToolStore &tool = fixture.session->tool();
            tool.setMode(mode);
            // The store is changed first because the theme is worked out from its values. Events
            // are then processed so that the open page has restyled before it is grabbed.
            ThemeManager::apply(tool.effectiveTheme(), tool.effectiveColorName(), tool.mode());
            QApplication::processEvents();
        }
        // As the window shows it: the box's colour lies over the page behind it.
        const QImage shot = fixture.view->grab(QRect(warning->mapTo(fixture.view.get(), QPoint()), warning->size())).toImage();
        shot.save(outputDir() + "/backups-warning-" + QString(QTest::currentDataTag()).replace(' ', '-') + ".png");
        const QColor box = shot.pixelColor(6, shot.height() / 2); // inside the padding
        // Taken from the palette and not from a pixel, since smoothed glyph edges would give
        // blends of text and box.
        const QColor text = warning->palette().color(QPalette::WindowText);
        const bool dark = mode == QLatin1String("dark");
        // qGray gives a brightness from 0 to 255. The box must suit its mode, and the text must
        // differ from it by more than 110: a light box of 200 needs text below 90, a dark one of
        // 100 needs text above 210.
        QVERIFY2(dark ? qGray(box.rgb()) < 110 : qGray(box.rgb()) > 190, qPrintable(box.name()));
        QVERIFY2(std::abs(qGray(box.rgb()) - qGray(text.rgb())) > 110, qPrintable(box.name() + " / " + text.name()));
    }

    // Download copies the file to the exports folder; a damaged file says so and asks for no
    // passphrase; a file of another passphrase asks for it with the two-sided text.
    void downloadAndDamagedFiles_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void downloadAndDamagedFiles()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        signIn(fixture, true);
        const BackupRecord made = BackupOperations().createBackup();
        const QByteArray bytes = fileStore().read(LocalBackupStorage::folder() + "/" + made.name);
        // Dropping the last 100 bytes leaves the start of the file as it was, so the damage lies
        // in the missing end.
        fileStore().create(LocalBackupStorage::folder() + "/cut.qbk", bytes.left(bytes.size() - 100));
        // A complete file, encrypted with a different passphrase, so it has to be told apart from
        // the cut one: the answer is a question, not a damage message.
        fileStore().create(LocalBackupStorage::folder() + "/other.qbk",
                           BackupCipher::encryptBackup(zip::zipFiles({zip::textEntry("data.json", "{}")}), "another shop's passphrase"));
        fixture.session->router().push("backups.index");
        QApplication::processEvents();
        auto *page = fixture.page<DashboardLayout>()->findChild<BackupsPage *>();
        QVERIFY(page);
        // Takes the first button with the translated text; the check after the click expects it to
        // belong to the store's first record.
        QPushButton *download = nullptr;
        for (QPushButton *button : page->table()->findChildren<QPushButton *>())
            if (button->text() == t("Download") && !download)
                download = button;
        QVERIFY(download);
        download->click();
        // Not waited for: the copy must be finished when click() returns. Only the toast may come
        // later.
        QVERIFY(fileStore().exists("exports/" + page->store().data().value(0).name));
        QTRY_VERIFY(!fixture.toasts->toasts().isEmpty());
        QCOMPARE(fixture.toasts->toasts().first()->message().detail, t("Backup exported successfully"));
        // Emptied between steps, so that the next wait cannot be met by the toast of the step
        // before.
        fixture.toasts->clear();

        // The cut file goes before the other one, because the check that no PassphraseDialog
        // exists is only meaningful until other.qbk has brought one up.
        page->restore("cut.qbk");
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.toasts->toasts().isEmpty(), 10000);
        QCOMPARE(fixture.toasts->toasts().first()->message().detail, t(BackupOperations::fileDamagedMessage()));
        QVERIFY(!page->findChild<PassphraseDialog *>());
        fixture.toasts->clear();

        page->restore("other.qbk");
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<PassphraseDialog *>(), 10000);
        auto *dialog = page->findChild<PassphraseDialog *>();
        QTRY_VERIFY(dialog->isVisible());
        // A wrong passphrase is told inside the dialog, so no toast may appear beside it.
        QVERIFY(fixture.toasts->toasts().isEmpty());
        bool told = false;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            told = told || label->text() == t(BackupOperations::notOpenedMessage());
        QVERIFY(told);
        dialog->grab().toImage().save(outputDir() + "/backups-passphrase-" + locale + ".png");
        dialog->reject();
    }

    // After the window is shown, a damaged database is told once, and the message stays.
    void damagedDatabaseToldAtStart()
    {
        ScreenFixture fixture("ar");
        signIn(fixture, true);
        // Names of about 210 characters in 300 rows make the file long enough for the size check
        // below.
        for (int i = 0; i < 300; ++i)
            QueryBuilder::table("brands").insert({{"name", QString("brand %1 ").arg(i) + QString(200, 'b')}});
        const QString path = BackupOperations::databasePath();
        // Closed before the file is written to directly, so that the bytes do not change under
        // QueryBuilder's open connection.
        QueryBuilder::close();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 60 * 4096);
        // Starts six 4096-byte blocks before the end and overwrites four, leaving the last two and
        // the file's length unchanged. In a file of 100 blocks, 94 to 97 are spoilt. The size
        // check above keeps this far from the start of the file.
        file.seek(qint64(file.size() / 4096 - 6) * 4096);
        file.write(QByteArray(4 * 4096, char(0x5A)));
        file.close();
        DatabaseCheck::start(*fixture.session);
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.toasts->toasts().isEmpty(), 10000);
        QCOMPARE(fixture.toasts->toasts().size(), 1);
        QCOMPARE(fixture.toasts->toasts().first()->message().detail, t(SnapshotReadConnection::damagedMessage()));
        QCOMPARE(fixture.toasts->toasts().first()->message().lifeMs, 0);
        QTest::qWait(300);
        fixture.toasts->toasts().first()->grab().toImage().save(outputDir() + "/backups-damaged-toast-ar.png");
        // a refused restore names table, row and column: the whole text shows
        fixture.toasts->clear();
        // Raised directly, without running a restore, with long values in the placeholders, so
        // that the picture shows how a lengthy message is laid out.
        ToastService::current().error(t("Rejected Proccess"),
                                      t("The backup cannot be restored: column \"{column}\" of row {row} in table \"{table}\" does "
                                        "not hold the kind of value this database expects",
                                        {{"column", "grand_total"}, {"row", 9002}, {"table", "sales"}}),
                                      5000);
        QTest::qWait(300);
        fixture.toasts->toasts().first()->grab().toImage().save(outputDir() + "/backups-refused-toast-ar.png");
    }

    // The progress line names the table being read or refilled as the user reads it, with the
    // count of tables: "الورديات (32/52)" on an Arabic screen, "Shifts (32/52)" on an English one.
    void progressNamesTablesInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shifts");
        QTest::newRow("ar") << "ar" << QString::fromUtf8("الورديات");
        QTest::newRow("en") << "en" << "Shifts";
    }
    void progressNamesTablesInTheUsersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shifts);
        ScreenFixture fixture(locale);
        signIn(fixture, true);
        // Made before the page opens, so there is a known file to restore once the page's own
        // create is done.
        const BackupRecord made = BackupOperations().createBackup();
        fixture.session->router().push("backups.index");
        QApplication::processEvents();
        auto *page = fixture.page<DashboardLayout>()->findChild<BackupsPage *>();
        QVERIFY(page);
        auto *dialog = page->findChild<BackupProgressDialog *>();
        QVERIFY(dialog);
        // What the dialog's line says after each step it follows (it redraws first).
        static const QRegularExpression counted(QStringLiteral("^(.+) \\((\\d+)/(\\d+)\\)$"));
        QMap<QString, QStringList> shown; // mode -> table names
        // Slots run in the order they were connected, so the dialog's labels are already up to
        // date here. From "Shifts (32/52)" the pattern captures "Shifts"; a label without a count
        // at its end is passed over. With the dialog as context, the connection ends when the
        // dialog does.
        connect(&page->store(), &BackupStore::progressChanged, dialog, [&] {
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                if (const QRegularExpressionMatch match = counted.match(label->text()); match.hasMatch() && label->isVisibleTo(dialog)) {
                    const QString mode = page->store().progress().mode;
                    // True only the first time the shifts table comes up in a restore, because the
                    // name is appended after this test; one picture is saved. value() reads
                    // without adding a key, which the wait for "restore" below relies on.
                    if (mode == "restore" && match.captured(1) == shifts && !shown.value(mode).contains(shifts))
                        dialog->grab().toImage().save(outputDir() + "/backups-restore-progress-" + locale + ".png");
                    shown[mode].append(match.captured(1));
                }
        });
        page->createBackup();
        QTRY_VERIFY_WITH_TIMEOUT(!page->store().busy(), 20000);
        page->restore(made.name);
        // Waiting on busy alone could pass before the restore has got going, so a counted line in
        // restore mode must have been seen as well.
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains("restore") && !page->store().busy(), 20000);
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        for (const QString &mode : {QStringLiteral("create"), QStringLiteral("restore")}) {
            const QStringList names = shown.value(mode);
            QVERIFY2(names.contains(shifts), qPrintable(mode + ": " + names.join(", ")));
            // The raw table names must not show in either language. On the Arabic screen the check
            // goes further: a single Latin letter in a name fails it.
            QVERIFY2(!names.contains("shifts") && !names.contains("sale_items"), qPrintable(mode + ": " + names.join(", ")));
            if (locale == "ar")
                for (const QString &name : names)
                    QVERIFY2(!latin.match(name).hasMatch(), qPrintable(mode + ": " + name));
        }
    }

    // Every table of the schema has its name in both message tables; a table only a newer
    // program has (read from its backup) shows the words of its own name.
    void everyTableHasAName()
    {
        ScreenFixture fixture("ar");
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QStringList unnamed;
        const QStringList tables = SchemaReader::shared().tables();
        // Without this an empty list would pass, as the loop below would have nothing to check.
        QVERIFY(tables.size() > 40);
        // Run in Arabic because a missing translation is visible there: the fallback is built from
        // the table's own name, as "loyalty_cards" gives "Loyalty Cards", and so has Latin
        // letters. Names are gathered first, so one failure lists them together.
        for (const QString &table : tables)
            if (latin.match(backupTableName(table)).hasMatch())
                unnamed << table + " -> " + backupTableName(table);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join('\n')));
        QCOMPARE(backupTableName("sale_return_items"), QString::fromUtf8("أصناف مرتجعات المبيعات"));
        QCOMPARE(backupTableName("loyalty_cards"), QString("Loyalty Cards"));
        Translator::instance().setLocale("en");
        QCOMPARE(backupTableName("sale_return_items"), QString("Sale Return Items"));
        // Splitting the table's name would give "Role Has Permissions", so this result shows that
        // the English message table was used.
        QCOMPARE(backupTableName("role_has_permissions"), QString("Role Permissions"));
        QCOMPARE(backupTableName("loyalty_cards"), QString("Loyalty Cards"));
        QCOMPARE(backupTableName(""), QString());
    }

    // The user may see home but has no permission for backups. The redirect may come after push()
    // returns, so the route's name is polled.
    void notAllowedGoesHome()
    {
        ScreenFixture fixture("en");
        signIn(fixture, false, {"home.view"});
        fixture.session->router().push("backups.index");
        QTRY_COMPARE(fixture.session->router().current().name, QString("home"));
    }
};

// Supplies main() with the application object the widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBackupsPage)
#include "tst_BackupsPage.moc"
