#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QtGlobal>

// The fixed parts of the ZIP layout that the writer produces and the reader understands:
// plain local headers, one central directory and the end record; no data descriptors,
// extra fields, comments, ZIP64 records, encryption or UTF-8 flag.
namespace zip {

inline constexpr quint32 LocalHeaderSignature = 0x04034B50;
inline constexpr quint32 CentralHeaderSignature = 0x02014B50;
inline constexpr quint32 EndRecordSignature = 0x06054B50;
inline constexpr int LocalHeaderSize = 30;
inline constexpr int CentralHeaderSize = 46;
inline constexpr int EndRecordSize = 22;
inline constexpr quint16 Version = 20;
inline constexpr quint16 MethodStored = 0;
inline constexpr quint16 MethodDeflate = 8;
inline constexpr quint16 FlagDataDescriptor = 0x0008;
// Sizes and offsets are 32-bit fields: anything of 4 GiB or more cannot be described.
inline constexpr qint64 MaxSize = 0xFFFFFFFFLL;
inline constexpr int MaxEntries = 0xFFFF;

struct DosStamp
{
    quint16 time = 0;
    quint16 date = 0;
};

// The DOS time and date of a moment's local time (years before 1980 count as 1980).
DosStamp dosStamp(const QDateTime &moment);

// The ZIP checksum (reflected 0xEDB88320, initial and final 0xFFFFFFFF); `previous`
// continues a running checksum over several pieces.
quint32 crc32(QByteArrayView bytes, quint32 previous = 0);

inline quint16 readU16(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint16(u[0] | (u[1] << 8));
}
inline quint32 readU32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}
inline void putU16(char *p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
inline void putU32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace zip
