/*
 * Turns the stored bytes of one archive entry into uncompressed bytes, by copying or by inflating
 * with zlib. Both constructors fill the same State, and its pull() hides whether the input comes
 * from memory or from a device. read() asks pull() for input, counts the output against the limit
 * and returns 0 only at the end of the entry or when no room is given. readAll() repeats read()
 * until that 0.
 */
#include "app/archive/ZipEntryStream.h"

#include "app/archive/ZipFormat.h"
#include "app/core/AppError.h"

#include <QIODevice>

#include <zlib.h>

namespace {

[[noreturn]] void damaged()
{
    throw AppError(QStringLiteral("The archive is damaged (invalid compressed data)"), QStringLiteral("ARCHIVE_DAMAGED"));
}

[[noreturn]] void overLimit()
{
    throw AppError(QStringLiteral("An archive entry is larger than allowed"), QStringLiteral("ARCHIVE_TOO_LARGE"));
}

constexpr qint64 DevicePiece = 1 << 20;

} // namespace

// Lives on the heap because zlib's inflate state points back to its z_stream: moving a
// ZipEntryStream moves only the pointer, and `z` keeps its address.
struct ZipEntryStream::State
{
    const char *data = nullptr;
    QIODevice *device = nullptr; // when set, the stored bytes are read from here at `at`
    qint64 at = 0;
    QByteArray buffer;           // the device's last piece of stored bytes
    qint64 left = 0;
    quint16 method = 0;
    qint64 limit = 0;
    qint64 produced = 0;
    bool ended = false;
    bool inflating = false;
    z_stream z{};

    ~State()
    {
        // inflateEnd may run only after a successful inflateInit2, which `inflating` records.
        if (inflating)
            inflateEnd(&z);
    }

    // Up to `max` of the stored bytes that follow, from memory or read from the device into
    // `buffer`; `got` 0 once the stored data has ended.
    const char *pull(qint64 max, qint64 &got)
    {
        got = qMin(max, left);
        if (device)
            got = qMin(got, DevicePiece);
        if (got <= 0) {
            got = 0;
            return nullptr;
        }
        left -= got;
        if (!device) {
            const char *from = data;
            data += got;
            return from;
        }
        // The buffer is overwritten by the next pull from the device, so a returned piece must be
        // used up first. read() copies stored bytes at once and pulls compressed ones only when
        // zlib has no input left.
        if (buffer.size() < got)
            buffer.resize(DevicePiece);
        if (!device->seek(at) || device->read(buffer.data(), got) != got)
            damaged();
        at += got;
        return buffer.constData();
    }
};

ZipEntryStream::ZipEntryStream(QByteArrayView archive, const ZipEntryInfo &entry, qint64 limit)
    : ZipEntryStream(static_cast<QIODevice *>(nullptr), entry, limit)
{
    // The delegated constructor has set everything but the source; with a null device, pull()
    // takes the bytes from here.
    m_state->data = archive.data() + entry.dataOffset;
}

ZipEntryStream::ZipEntryStream(QIODevice *archive, const ZipEntryInfo &entry, qint64 limit)
    : m_state(std::make_unique<State>())
{
    State &s = *m_state;
    s.device = archive;
    s.at = entry.dataOffset;
    s.left = entry.storedSize;
    s.method = entry.method;
    s.limit = qMin(limit, zip::MaxSize);
    if (s.method == zip::MethodDeflate) {
        // Negative window bits select raw deflate data, as ZIP entries carry no zlib header or
        // checksum.
        if (inflateInit2(&s.z, -MAX_WBITS) != Z_OK)
            throw AppError(QStringLiteral("Compressed backups cannot be read because decompression is unavailable"),
                           QStringLiteral("ARCHIVE_INFLATE"));
        s.inflating = true;
    } else if (s.method != zip::MethodStored) {
        throw AppError(QStringLiteral("Unsupported ZIP compression method: %1").arg(s.method),
                       QStringLiteral("ARCHIVE_METHOD"));
    }
}

ZipEntryStream::~ZipEntryStream() = default;
ZipEntryStream::ZipEntryStream(ZipEntryStream &&) noexcept = default;

qint64 ZipEntryStream::produced() const { return m_state->produced; }

qint64 ZipEntryStream::read(char *out, qint64 max)
{
    State &s = *m_state;
    if (s.ended || max <= 0)
        return 0;
    qint64 n = 0;
    if (s.method == zip::MethodStored) {
        const char *from = s.pull(max, n);
        // An empty entry gives a null pointer and no bytes; nothing is copied and the stream ends
        // below.
        if (n > 0)
            memcpy(out, from, size_t(n));
        if (s.left == 0)
            s.ended = true;
    } else {
        // zlib counts in uInt, so one call offers at most 1 GiB of room even when `max` is larger.
        const uInt room = uInt(qMin<qint64>(max, 1 << 30));
        s.z.next_out = reinterpret_cast<Bytef *>(out);
        s.z.avail_out = room;
        // Runs until at least one byte has come out or the stream ends, since returning 0 earlier
        // would look like the end of the entry to the caller.
        while (s.z.avail_out == room) {
            if (s.z.avail_in == 0) {
                qint64 take = 0;
                const char *from = s.pull(1 << 24, take);
                s.z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(from));
                s.z.avail_in = uInt(take);
            }
            const int rc = inflate(&s.z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                s.ended = true;
                break;
            }
            if (rc == Z_BUF_ERROR && s.z.avail_in == 0 && s.left == 0)
                damaged(); // the stored data ended before the compressed stream did
            // Z_BUF_ERROR only means that no progress was possible, so with input still to come
            // the loop goes on; any other code is damage.
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                damaged();
        }
        n = room - s.z.avail_out;
    }
    // The total is checked after the piece is written, so the excess never passes one call's
    // output. Reaching the limit exactly is allowed: with a limit of 10, 10 bytes pass and the
    // 11th throws.
    s.produced += n;
    if (s.produced > s.limit)
        overLimit();
    return n;
}

QByteArray ZipEntryStream::readAll()
{
    QByteArray all;
    for (;;) {
        const qsizetype at = all.size();
        // Doubling the capacity keeps the number of copies small as the result grows; each round
        // needs room for 256 KiB more.
        if (all.capacity() < at + 256 * 1024)
            all.reserve(qMax<qsizetype>(all.capacity() * 2, at + 256 * 1024));
        all.resize(at + 256 * 1024);
        const qint64 n = read(all.data() + at, 256 * 1024);
        // Drops the part of the piece that read() did not fill, so the next round continues right
        // after the last real byte.
        all.truncate(at + n);
        if (n == 0)
            return all;
    }
}
