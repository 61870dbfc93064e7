/*
 * Saves small byte strings as export files and checks the relative path handed back, the bytes on
 * disk and the names that are refused. Each test has its own TestDataDir, so the exports folder
 * starts without files from another test.
 */
#include "app/exports/ExportFiles.h"
#include "app/core/AppError.h"
#include "app/data/FileStore.h"
#include "app/xlsx/XlsxFile.h"
#include "support/TestDataDir.h"

#include <QtTest>

// Exported files on the desktop: written under "exports" in the local data folder, the
// name reduced to a plain file name; outside the host there is no file manager to show
// them, which never fails the export.
class TestExportFiles : public QObject
{
    Q_OBJECT

private slots:
    void sameNameTwiceKeepsTheSecond()
    {
        TestDataDir dir;
        const auto first = ExportFiles::saveExportFile("first", "Sales.xlsx");
        const auto second = ExportFiles::saveExportFile("second", "Sales.xlsx");
        QCOMPARE(first, std::optional<QString>("exports/Sales.xlsx"));
        QCOMPARE(second, first);
        QCOMPARE(fileStore().read("exports/Sales.xlsx"), QByteArray("second"));
        // One file is left after two saves, so the second replaced the first and was not stored
        // under a numbered name.
        QCOMPARE(QDir(fileStore().fullPath("exports")).entryList(QDir::Files).size(), 1);
        QVERIFY(!ExportFiles::revealInFolder({fileStore().fullPath("exports/Sales.xlsx")}).isEmpty());
        QCOMPARE(ExportFiles::shareFile("third", "Sales.xlsx"), QStringLiteral("saved"));
        QCOMPARE(fileStore().read("exports/Sales.xlsx"), QByteArray("third"));
        QVERIFY(!ExportFiles::canShareFiles());
    }

    // Only the part after the last slash or backslash counts. An empty path marks a name that must
    // be refused because that part is missing or is only dots.
    void namesStayInsideTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "a.xlsx" << "exports/a.xlsx";
        QTest::newRow("parent folders") << "../../etc/a.xlsx" << "exports/a.xlsx";
        QTest::newRow("backslashes") << "..\\..\\a.xlsx" << "exports/a.xlsx";
        QTest::newRow("absolute") << "/tmp/a.xlsx" << "exports/a.xlsx";
        QTest::newRow("only dots") << ".." << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("trailing slash") << "exports/" << "";
    }
    void namesStayInsideTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        TestDataDir dir;
        // Both outcomes share this block: an accepted name must give the path and a file there,
        // while an AppError is right only for a row with an empty path.
        try {
            QCOMPARE(ExportFiles::saveExportFile("x", name), std::optional<QString>(path));
            QVERIFY(fileStore().exists(path));
        } catch (const AppError &error) {
            QVERIFY(path.isEmpty());
            QCOMPARE(error.message(), QStringLiteral("The file name is not valid"));
        }
    }

    void workbookNames()
    {
        TestDataDir dir;
        // A colon followed by a space ends up as a single space, and the slash becomes a space
        // too.
        QCOMPARE(XlsxFile::saveXlsx("x", "Report: sales/returns"), std::optional<QString>("exports/Report sales returns.xlsx"));
        // Nothing usable is left of this name, so the file gets the fallback name export.
        QCOMPARE(XlsxFile::saveXlsx("x", "::"), std::optional<QString>("exports/export.xlsx"));
        // Only a mobile host names where it stored the file.
        QCOMPARE(XlsxFile::exportedMessage(QStringLiteral("exports/x.xlsx")), QStringLiteral("تم تصدير الملف بنجاح"));
    }
};

QTEST_GUILESS_MAIN(TestExportFiles)
#include "tst_ExportFiles.moc"
