/*
 * Builds worksheets and small ZIP packages in memory and finds the byte offsets of their header
 * fields, so that a test can start from a sound file and damage one chosen field. Rows go through
 * `worksheet`, the result through `workbook`, and the offset helpers then work back from the end
 * record to the central directory and its last header. The patch helpers take the archive by value
 * and return a changed copy, so one good file can serve many cases. `bomb` uses the same offsets
 * to put its own deflate stream in the place of a stored one.
 */
#pragma once

#include "app/archive/ZipFormat.h"
#include "app/archive/ZipWriter.h"

#include <QByteArray>
#include <QDateTime>

#include <zlib.h>

// Hand-made workbooks and the places of their ZIP fields, for the reader's tests.
namespace samples {

inline QByteArray worksheet(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

inline QByteArray sharedStrings(const QByteArray &items)
{
    return "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + items +
           "</sst>";
}

// A workbook of the given sheet (and shared strings); compressed where that is smaller.
inline QByteArray workbook(const QByteArray &sheet, const QByteArray &shared = {}, bool deflate = false)
{
    ZipWriter zip(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    const auto mode = deflate ? ZipWriter::Compression::Auto : ZipWriter::Compression::Store;
    zip.add(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"), mode);
    // Without shared strings the package has no such part at all, rather than an empty one.
    if (!shared.isEmpty())
        zip.add(QStringLiteral("xl/sharedStrings.xml"), shared, mode);
    // The sheet has to be added last: `lastCentralHeader` finds it by its position, not by its
    // name.
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheet, mode);
    return zip.finish();
}

// Right for an archive without a trailing comment, where the end record is the last thing in the
// file.
inline qsizetype endRecord(const QByteArray &zip) { return zip.size() - zip::EndRecordSize; }
inline qsizetype centralDirectory(const QByteArray &zip) { return zip::readU32(zip.constData() + endRecord(zip) + 16); }
// The central header of the last entry (the sheet in `workbook`).
inline qsizetype lastCentralHeader(const QByteArray &zip)
{
    qsizetype pos = centralDirectory(zip), last = pos;
    // The walk ends at the end record, whose signature differs. The name, extra field and comment
    // lengths at 28, 30 and 32 give the distance to the next header.
    while (zip::readU32(zip.constData() + pos) == zip::CentralHeaderSignature) {
        last = pos;
        const char *h = zip.constData() + pos;
        pos += zip::CentralHeaderSize + zip::readU16(h + 28) + zip::readU16(h + 30) + zip::readU16(h + 32);
    }
    return last;
}

inline QByteArray patched32(QByteArray zip, qsizetype at, quint32 value)
{
    zip::putU32(zip.data() + at, value);
    return zip;
}

inline QByteArray patched16(QByteArray zip, qsizetype at, quint16 value)
{
    zip::putU16(zip.data() + at, value);
    return zip;
}

// A deflated sheet of `megabytes` MiB of spaces inside a valid worksheet, its recorded
// size a lie (1 KiB): the reader's running count must stop it.
inline QByteArray bomb(int megabytes)
{
    QByteArray raw = worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    const qsizetype insertAt = raw.indexOf("<sheetData>");
    // Negative window bits give a raw deflate stream without the zlib header and trailer, as a ZIP
    // entry holds it.
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    auto feed = [&](const QByteArray &piece, int flush) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        z.avail_in = uInt(piece.size());
        // A full output buffer may mean that more output is waiting, so deflate runs again until
        // it leaves room.
        do {
            char buffer[65536];
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    };
    const QByteArray spaces(1 << 20, ' ');
    feed(raw.left(insertAt), Z_NO_FLUSH);
    for (int i = 0; i < megabytes; ++i)
        feed(spaces, Z_NO_FLUSH);
    feed(raw.mid(insertAt), Z_FINISH);
    deflateEnd(&z);

    // One stored entry, then its method, sizes and data swapped for the deflated ones.
    QByteArray zip = workbook("x");
    const qsizetype central = lastCentralHeader(zip);
    // The last header's offset field at 42 leads to the local header, and the data follows its 30
    // fixed bytes and the name.
    const qsizetype local = zip::readU32(zip.constData() + central + 42);
    const qsizetype dataAt = local + 30 + zip::readU16(zip.constData() + local + 26);
    QByteArray head = zip.left(dataAt), tail = zip.mid(dataAt + 1);
    for (QByteArray *header : {&head}) {
        zip::putU16(header->data() + local + 8, zip::MethodDeflate);
        zip::putU32(header->data() + local + 18, quint32(out.size()));
        zip::putU32(header->data() + local + 22, 1024);
    }
    // The one byte "x" gives way to the whole stream, so what follows moves by one less than the
    // stream's size. The directory offset in the end record must grow by that much.
    const qsizetype shift = out.size() - 1;
    const qsizetype centralInTail = central - dataAt - 1;
    zip::putU16(tail.data() + centralInTail + 10, zip::MethodDeflate);
    zip::putU32(tail.data() + centralInTail + 20, quint32(out.size()));
    zip::putU32(tail.data() + centralInTail + 24, 1024);
    const qsizetype endInTail = tail.size() - zip::EndRecordSize;
    zip::putU32(tail.data() + endInTail + 16, quint32(zip::readU32(tail.constData() + endInTail + 16) + shift));
    return head + out + tail;
}

} // namespace samples
