// Reads one crafted or exported file the way the program does and prints what came of it with
// the process's peak resident size, so that each case is measured in a process of its own
// (the peak never falls within a process). Usage: input_bounds_probe <case>; prints
// "answer=<OK or the error code> rows=<records read> peak=<MiB>".

#include "app/archive/ZipWriter.h"
#include "app/backups/BackupCipher.h"
#include "app/backups/BackupOperations.h"
#include "app/backups/BackupPassphrase.h"
#include "app/core/AppError.h"
#include "app/data/MigrationRunner.h"
#include "app/i18n/Translator.h"
#include "app/xlsx/XlsxReader.h"
#include "app/xlsx/XlsxWriter.h"
#include "app/sheets/SheetEntities.h"
#include "app/sheets/SheetImportConverter.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// `unit` `times` over, handed to `write` in pieces of about a mebibyte.
void repeated(const QByteArray &unit, qint64 times, const std::function<void(QByteArrayView)> &write)
{
    const qint64 perPiece = qMax<qint64>(1, (1 << 20) / unit.size());
    QByteArray piece;
    for (qint64 i = 0; i < perPiece; ++i)
        piece += unit;
    for (qint64 done = 0; done < times; done += perPiece) {
        const qint64 now = qMin(perPiece, times - done);
        write(QByteArrayView(piece).first(now * unit.size()));
    }
}

// A workbook whose sheet is written piece by piece and deflated as it goes.
QByteArray workbook(const std::function<void(const std::function<void(QByteArrayView)> &)> &sheetData)
{
    ZipWriter zip(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 9);
    zip.add(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"));
    zip.beginEntry(QStringLiteral("xl/worksheets/sheet1.xml"));
    zip.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    sheetData([&zip](QByteArrayView piece) { zip.write(piece); });
    zip.write("</sheetData></worksheet>");
    zip.endEntry();
    return zip.finish();
}

// 16,384 distinct headers, then 2,000 rows of one cell each.
QByteArray wideWorkbook()
{
    return workbook([](const auto &write) {
        write("<row r=\"1\">");
        for (int column = 0; column < 16384; ++column)
            write(QStringLiteral("<c t=\"inlineStr\"><is><t>Header %1</t></is></c>").arg(column).toUtf8());
        write("</row>");
        repeated("<row><c><v>1</v></c></row>", 2000, write);
    });
}

// A header, then 19.6 million rows of one short cell.
QByteArray longWorkbook()
{
    return workbook([](const auto &write) {
        write("<row><c t=\"inlineStr\"><is><t>Name</t></is></c></row>");
        repeated("<row><c><v>1</v></c></row>", 19600000, write);
    });
}

// A backup of one row whose 64 keys are 16 MiB each, under the built-in passphrase (so no
// passphrase is asked for), about a mebibyte on disk.
QByteArray manyKeysBackup()
{
    ZipWriter zip(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 9);
    zip.add(QStringLiteral("manifest.json"), QByteArray("{\"format\":\"quvenda-backup\",\"entry\":\"data.json\"}"));
    zip.beginEntry(QStringLiteral("data.json"));
    zip.write("{\"meta\":{\"format\":\"quvenda-backup\",\"tableOrder\":[\"brands\"],\"counts\":{\"brands\":1}},"
              "\"tables\":{\"brands\":[{");
    const auto write = [&zip](QByteArrayView piece) { zip.write(piece); };
    for (int key = 0; key < 64; ++key) {
        write(key == 0 ? "\"" : ",\"");
        repeated(QByteArray(1, char('a' + key % 26)), qint64(16) << 20, write);
        write("\":1");
    }
    zip.write("}]}}");
    zip.endEntry();
    return BackupCipher::encryptBackup(zip.finish(), BackupPassphrase::builtIn());
}

// The program's own export of a catalogue of 150,000 products, every column filled.
QByteArray exportedCatalogue()
{
    const SheetEntity &entity = SheetEntities::find(QStringLiteral("products"));
    XlsxListSheet sheet;
    for (const SheetColumn &column : entity.columns)
        sheet.columns.append({t(column.header), column.field,
                              column.type == SheetColumn::Type::Number ? QStringLiteral("number") : QStringLiteral("text")});
    sheet.rowCount = 150000;
    sheet.cellAt = [&entity](qsizetype row, int column) -> QVariant {
        if (entity.columns.at(column).type == SheetColumn::Type::Number)
            return double(row % 1000) + 0.25;
        return QStringLiteral("%1 %2").arg(entity.columns.at(column).field).arg(row);
    };
    return XlsxWriter::buildXlsx(sheet);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString which = app.arguments().value(1);
    QString answer = QStringLiteral("OK");
    qsizetype rows = 0;
    try {
        if (which == QLatin1String("wide-workbook")) {
            rows = XlsxReader::read(wideWorkbook()).records.size();
        } else if (which == QLatin1String("long-workbook")) {
            rows = XlsxReader::read(longWorkbook()).records.size();
        } else if (which == QLatin1String("exported-catalogue")) {
            const SheetEntity &entity = SheetEntities::find(QStringLiteral("products"));
            const XlsxTable table = XlsxReader::read(exportedCatalogue(), SheetImportConverter::knownHeaders(entity));
            for (const XlsxRecord &record : table.records)
                if (record.values.size() == entity.columns.size())
                    ++rows;
        } else if (which == QLatin1String("many-keys-backup")) {
            TestDataDir dir;
            MigrationRunner::migrate();
            BackupOperations().importBackup(manyKeysBackup(), QStringLiteral("crafted.qbk"));
        } else {
            std::fprintf(stderr, "unknown case\n");
            return 2;
        }
    } catch (const AppError &error) {
        answer = error.code();
    }
    QTextStream(stdout) << "answer=" << answer << " rows=" << rows << " peak=" << qRound(peakMiB()) << Qt::endl;
    return 0;
}
