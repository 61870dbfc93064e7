#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/FileStore.h"
#include "support/TestDataDir.h"

#include <QtTest>

class TestFileStore : public QObject
{
    Q_OBJECT

private slots:
    void confinement_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("top-level file") << "notes.txt" << true;
        QTest::newRow("nested") << "uploads/user/avatar/1_me.png" << true;
        QTest::newRow("dot segment") << "exports/./list.xlsx" << true;
        QTest::newRow("hidden file") << ".cookies" << true;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("drive letter") << "C:/Windows/win.ini" << false;
        QTest::newRow("drive without slash") << "c:evil" << false;
        QTest::newRow("parent") << "../outside.txt" << false;
        QTest::newRow("parent in the middle") << "uploads/../../outside.txt" << false;
        QTest::newRow("backslash") << "uploads\\..\\x" << false;
        QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
    }
    void confinement()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        TestDataDir dir;
        FileStore store;
        if (accepted) {
            store.createText(path, "x");
            QVERIFY(store.exists(path));
            QVERIFY(store.fullPath(path).startsWith(dir.localDataDir()));
        } else {
            QVERIFY_THROWS_EXCEPTION(AppError, store.createText(path, "x"));
            QVERIFY_THROWS_EXCEPTION(AppError, store.read(path));
            QVERIFY_THROWS_EXCEPTION(AppError, store.url(path));
            QVERIFY_THROWS_EXCEPTION(AppError, store.remove(path));
        }
    }

    void linksOutOfTheFolderAreRefused()
    {
        TestDataDir dir;
        QTemporaryDir outside;
        QVERIFY(QFile::link(outside.path(), dir.localDataDir() + "/escape"));
        FileStore store;
        QVERIFY_THROWS_EXCEPTION(AppError, store.createText("escape/planted.txt", "x"));
        QVERIFY(!QFile::exists(outside.path() + "/planted.txt"));
    }

    void danglingLinksOutOfTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("link");   // made inside the folder
        QTest::addColumn<QString>("written"); // the path the store is asked to write
        QTest::newRow("link as the file") << "avatar.png" << "avatar.png";
        QTest::newRow("link as a folder") << "uploads" << "uploads/planted.png";
        QTest::newRow("nested link") << "exports/list.xlsx" << "exports/list.xlsx";
    }
    void danglingLinksOutOfTheFolderAreRefused()
    {
        QFETCH(QString, link);
        QFETCH(QString, written);
        TestDataDir dir;
        QTemporaryDir outside;
        const QString target = outside.path() + "/not-yet-there";
        QDir().mkpath(QFileInfo(dir.localDataDir() + "/" + link).path());
        QVERIFY(QFile::link(target, dir.localDataDir() + "/" + link));
        FileStore store;
        QVERIFY_THROWS_EXCEPTION(AppError, store.createText(written, "x"));
        store.createText("source.txt", "x");
        QVERIFY_THROWS_EXCEPTION(AppError, store.rename("source.txt", written));
        QVERIFY(store.exists("source.txt"));
        QVERIFY(QDir(outside.path()).isEmpty());
    }

    void linkLoopsAreRefused()
    {
        TestDataDir dir;
        QVERIFY(QFile::link(dir.localDataDir() + "/b", dir.localDataDir() + "/a"));
        QVERIFY(QFile::link(dir.localDataDir() + "/a", dir.localDataDir() + "/b"));
        QVERIFY_THROWS_EXCEPTION(AppError, FileStore().createText("a/x.txt", "x"));
    }

    void danglingLinkInsideTheFolderIsWrittenThrough()
    {
        TestDataDir dir;
        QVERIFY(QFile::link(dir.localDataDir() + "/real.txt", dir.localDataDir() + "/alias.txt"));
        FileStore store;
        store.createText("alias.txt", "x");
        QCOMPARE(store.readText("real.txt"), QStringLiteral("x"));
    }

    void theWholeFolderIsNeverChanged_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << ".";
        QTest::newRow("dot slash") << "./";
        QTest::newRow("dots and slashes") << ".//./";
    }
    void theWholeFolderIsNeverChanged()
    {
        QFETCH(QString, path);
        TestDataDir dir;
        FileStore store;
        store.createText("sqliteBackups/backup.qvb", "kept");
        QVERIFY_THROWS_EXCEPTION(AppError, store.remove(path, true));
        QVERIFY_THROWS_EXCEPTION(AppError, store.remove(path));
        QVERIFY_THROWS_EXCEPTION(AppError, store.createText(path, "x"));
        QVERIFY_THROWS_EXCEPTION(AppError, store.update(path, "x"));
        QVERIFY_THROWS_EXCEPTION(AppError, store.rename(path, "moved"));
        QVERIFY_THROWS_EXCEPTION(AppError, store.rename("sqliteBackups/backup.qvb", path));
        QCOMPARE(store.readText("sqliteBackups/backup.qvb"), QStringLiteral("kept"));
        QVERIFY(!store.exists("moved"));
        QVERIFY(store.url(QString()).isEmpty());
        store.ensureDir(QString()); // still nothing to do
    }

    void renameNeverLosesAFile_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<QString>("keptAt");    // where "source" ends up
        QTest::newRow("onto itself") << "a/source.txt" << "a/source.txt" << true << "a/source.txt";
        QTest::newRow("onto itself, other spelling") << "a/source.txt" << "a//./source.txt" << true << "a/source.txt";
        QTest::newRow("over another file") << "a/source.txt" << "b/dest.txt" << true << "b/dest.txt";
        QTest::newRow("from a missing file") << "a/missing.txt" << "b/dest.txt" << false << "a/source.txt";
    }
    void renameNeverLosesAFile()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, moves);
        QFETCH(QString, keptAt);
        TestDataDir dir;
        FileStore store;
        store.createText("a/source.txt", "source");
        store.createText("b/dest.txt", "dest");
        if (moves)
            QCOMPARE(store.rename(from, to), to);
        else
            QVERIFY_THROWS_EXCEPTION(AppError, store.rename(from, to));
        QCOMPARE(store.readText(keptAt), QStringLiteral("source"));
        if (!moves)
            QCOMPARE(store.readText("b/dest.txt"), QStringLiteral("dest"));
    }

    void createsParentsAndRoundTrips()
    {
        TestDataDir dir;
        FileStore store;
        QCOMPARE(store.createText("a/b/c.txt", QStringLiteral("مرحبا")), QStringLiteral("a/b/c.txt"));
        QVERIFY(QFileInfo(dir.localDataDir() + "/a/b").isDir());
        QCOMPARE(store.readText("a/b/c.txt"), QStringLiteral("مرحبا"));
        store.update("a/b/c.txt", QByteArray("\x00\x01", 2));
        QCOMPARE(store.read("a/b/c.txt"), QByteArray("\x00\x01", 2));
        QCOMPARE(store.rename("a/b/c.txt", "d/e.bin"), QStringLiteral("d/e.bin"));
        QVERIFY(!store.exists("a/b/c.txt"));
        QVERIFY(store.exists("d/e.bin"));
        QCOMPARE(store.url("d/e.bin"), QUrl::fromLocalFile(dir.localDataDir() + "/d/e.bin"));
        QVERIFY(store.url(QString()).isEmpty());
    }

    // Exports, backups and uploads hold the shop's data: their folders and files are the
    // owner's only, also when rewritten.
    void filesAndFoldersAreTheOwnersOnly()
    {
        TestDataDir dir;
        FileStore store;
        store.create("exports/Products.xlsx", "x");
        store.update("exports/Products.xlsx", "y");
        store.create("sqliteBackups/backup.quvenda", "z");
        for (const QString &path : {QString("exports"), QString("exports/Products.xlsx"), QString("sqliteBackups"),
                                    QString("sqliteBackups/backup.quvenda")}) {
            const QFile::Permissions modes = QFileInfo(store.fullPath(path)).permissions();
            QVERIFY2(modes.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner), qPrintable(path));
            QVERIFY2(int(modes & 0x00FF) == 0, qPrintable(path)); // nothing for the group or others
        }
    }

    void deleteTellsWhetherSomethingWasThere()
    {
        TestDataDir dir;
        FileStore store;
        QCOMPARE(store.remove("missing.txt"), false);
        store.createText("f/x.txt", "x");
        QVERIFY_THROWS_EXCEPTION(AppError, store.remove("f")); // not empty, not recursive
        QCOMPARE(store.remove("f", true), true);
        QVERIFY(!store.exists("f"));
        store.ensureDir(QString()); // nothing to do
    }

    void readingAMissingFileFails()
    {
        TestDataDir dir;
        QVERIFY_THROWS_EXCEPTION(AppError, FileStore().read("nope.bin"));
    }

    void savesUploads()
    {
        TestDataDir dir;
        FakeClock clock(QDateTime::fromMSecsSinceEpoch(1765800000123));
        ScopedClock scope(clock);
        FileStore store;
        const BrowserFile upload{QStringLiteral("me.png"), QByteArray("png")};
        const QString path = store.saveBrowserFile(upload, QStringLiteral("user/avatar"));
        QCOMPARE(path, QStringLiteral("uploads/user/avatar/1765800000123_me.png"));
        QCOMPARE(store.read(path), QByteArray("png"));
        QCOMPARE(store.saveBrowserFile(upload), QStringLiteral("1765800000123_me.png"));
        // An uploaded name is reduced to its base name.
        const BrowserFile sneaky{QStringLiteral("..\\..\\evil.exe"), QByteArray("x")};
        QCOMPARE(store.saveBrowserFile(sneaky, QStringLiteral("user/avatar")),
                 QStringLiteral("uploads/user/avatar/1765800000123_evil.exe"));
        QCOMPARE(store.saveBrowserFile(upload, QString(), QStringLiteral("../given.png")), QStringLiteral("given.png"));
    }
};

QTEST_GUILESS_MAIN(TestFileStore)
#include "tst_FileStore.moc"
