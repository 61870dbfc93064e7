/*
 * Packs a moment into the DOS time and date fields of the ZIP headers, and computes or continues
 * the entry checksum through zlib.
 */
#include "app/archive/ZipFormat.h"

#include <zlib.h>

namespace zip {

DosStamp dosStamp(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    DosStamp stamp;
    // Seconds are kept in steps of two: 10:30:45 packs as 10, 30 and 22, which reads back as
    // 10:30:44.
    stamp.time = quint16(((t.hour() & 0x1F) << 11) | ((t.minute() & 0x3F) << 5) | ((t.second() / 2) & 0x1F));
    const int year = qMax(1980, d.year()) - 1980;
    stamp.date = quint16(((year & 0x7F) << 9) | ((d.month() & 0x0F) << 5) | (d.day() & 0x1F));
    return stamp;
}

quint32 crc32(QByteArrayView bytes, quint32 previous)
{
    uLong crc = previous;
    const auto *data = reinterpret_cast<const Bytef *>(bytes.data());
    qsizetype left = bytes.size();
    // zlib takes the length as uInt: feed very large inputs in pieces.
    while (left > 0) {
        const uInt piece = uInt(qMin<qsizetype>(left, 1 << 30));
        crc = ::crc32(crc, data, piece);
        data += piece;
        left -= piece;
    }
    return quint32(crc);
}

} // namespace zip
