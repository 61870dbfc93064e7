// The peak resident memory of three large spreadsheet imports, each run in a process of its
// own (the program starts itself once per sheet): 999,999 contact names, 200,000 products,
// and a dense sheet of 1,000,000 rows of 21 one-digit product cells. Each import reads,
// converts and saves through the stores, as the "Excel" menu does. Run by hand.
//
//   sheet_import_memory [kind]           all three (or the one kind), a table of peaks and times
//   sheet_import_memory <kind> <file>    one import of an existing workbook
#include "app/i18n/Translator.h"
#include "app/sheets/ContactSheetImport.h"
#include "app/sheets/ListSheets.h"
#include "app/sheets/ProductSheetImport.h"
#include "app/sheets/SheetEntities.h"
#include "support/PeakMemory.h"
#include "support/ShellFixture.h"
#include "support/StreamedWorkbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace StreamedWorkbook;

template <class Row>
void writeFile(const QString &path, int rows, const QByteArray &shared, Row row, bool numbered = true)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    StreamedWorkbook::write(&file, rows, shared, row, numbered);
}

// 999,999 customers of one name (shared strings), rows and cells without references: the
// few hundred KB that fill the row cap.
void contactsSheet(const QString &path)
{
    writeFile(
        path, 999999, sharedStrings({"Name", "Customer"}),
        [](int n) { return QByteArray(n == 1 ? "<c t=\"s\"><v>0</v></c>" : "<c t=\"s\"><v>1</v></c>"); }, false);
}

// 200,000 distinct products in 50 categories, as a supplier's price list.
void productsSheet(const QString &path)
{
    writeFile(path, 200000, {}, [](int n) {
        if (n == 1)
            return productHeaderRow();
        const QByteArray i = QByteArray::number(n);
        return textCell(0, n, "Product " + i) + textCell(1, n, "SKU-" + i) + numberCell(2, n, 6290000000000LL + n) +
               textCell(4, n, "Category " + QByteArray::number(n % 50)) + numberCell(9, n, n % 90 + 1) +
               numberCell(10, n, n % 90 + 5) + numberCell(15, n, n % 7);
    });
}

// 1,000,000 rows of 21 one-digit cells: the smallest file that fills the row cap.
void denseSheet(const QString &path)
{
    writeFile(
        path, 1000000, {},
        [](int n) {
            if (n == 1)
                return productHeaderRow();
            QByteArray cells; // without references: each follows the one before it
            for (int c = 0; c < productHeaders().size(); ++c)
                cells += "<c><v>" + QByteArray::number((n + c) % 10) + "</v></c>";
            return cells;
        },
        false);
}

int importOne(const QString &kind, const QString &path)
{
    ShellFixture shop;
    shop.signInAdmin();
    Translator::instance().setLocale(QStringLiteral("en"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = file.readAll();
    const bool contacts = kind == QLatin1String("contacts");
    const SheetEntity &entity =
        SheetEntities::find(contacts ? QStringLiteral("customers") : QStringLiteral("products"));
    const SheetBulkImport save = contacts ? ContactSheetImport::forType(*shop.session, QStringLiteral("customer"))
                                          : ProductSheetImport::forSession(*shop.session);
    PeakMemory::reset();
    const qint64 before = PeakMemory::mib();
    QElapsedTimer clock;
    clock.start();
    const SheetImportSummary summary = ListSheets::importFile(entity, bytes, save);
    qint64 lines = 0;
    ListSheets::eachDiagnostic(summary, [&lines](const QString &) { ++lines; });
    std::printf("%s %lld %lld %lld %d %lld\n", qPrintable(kind), qint64(before), qint64(PeakMemory::mib()),
                qint64(clock.elapsed()), summary.inserted, qint64(summary.skipped.size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3)
        return importOne(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    const QList<std::pair<QString, void (*)(const QString &)>> sheets{{QStringLiteral("contacts"), contactsSheet},
                                                                      {QStringLiteral("products"), productsSheet},
                                                                      {QStringLiteral("dense"), denseSheet}};
    std::printf("%-9s %9s %9s %9s %9s %9s %9s\n", "sheet", "file KB", "base MiB", "peak MiB", "seconds", "inserted",
                "skipped");
    for (const auto &[kind, write] : sheets) {
        if (argc == 2 && kind != QString::fromLocal8Bit(argv[1]))
            continue;
        const QString path = dir.filePath(kind + QStringLiteral(".xlsx"));
        write(path);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {kind, path});
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() != 6) {
            std::printf("%-9s failed (exit %d)\n", qPrintable(kind), child.exitCode());
            continue;
        }
        std::printf("%-9s %9lld %9s %9s %9.1f %9s %9s\n", qPrintable(kind), QFile(path).size() / 1024,
                    figures[1].constData(), figures[2].constData(), figures[3].toDouble() / 1000,
                    figures[4].constData(), figures[5].constData());
    }
    return 0;
}
