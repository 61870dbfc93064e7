/*
 * Builds a ZIP archive in m_out and, when there is a device, moves it there piece by piece. add()
 * takes a whole entry, while beginEntry(), write() and endEntry() feed the one open Stream. Header
 * offsets come from position(), which counts flushed and buffered bytes together. A streamed
 * entry's header goes out with zero checksum and sizes and is patched once they are known.
 * Completed entries collect in m_entries, from which finish() writes the central directory.
 */
#include "app/archive/ZipWriter.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"

#include <QIODevice>

#include <zlib.h>

using namespace zip;

// The open streamed entry. With both flags false its bytes are only held and no header exists yet
// (headerAt is -1); storing or deflating means the header is in the output and has to be patched
// at the end.
struct ZipWriter::Stream
{
    Written entry;
    qsizetype headerAt = -1;
    QByteArray held;       // raw bytes while below the probe limit
    bool deflating = false;
    bool storing = false;  // written through as it arrives
    z_stream z{};
    qint64 rawSize = 0;
    qint64 storedSize = 0;
    quint32 crc = 0;

    ~Stream()
    {
        // Also releases zlib's state when an entry is abandoned halfway, for instance after an
        // exception.
        if (deflating)
            deflateEnd(&z);
    }
};

namespace {

[[noreturn]] void tooLarge()
{
    throw AppError(QStringLiteral("The archive is too large (4 GiB or more)"), QStringLiteral("ARCHIVE_TOO_LARGE"));
}

} // namespace

// Without a valid moment the entries get the clock's current time.
ZipWriter::ZipWriter(const QDateTime &moment, int level)
    : m_stamp(dosStamp(moment.isValid() ? moment : Clock::current().now())), m_level(level)
{
}

ZipWriter::ZipWriter(QIODevice *device, const QDateTime &moment, int level) : ZipWriter(moment, level)
{
    m_device = device;
}

qint64 ZipWriter::position() const
{
    // Offsets count from the start of the archive, and patchLocalHeader() seeks to them as device
    // positions, so the archive has to begin at position 0 of the device.
    return m_flushed + m_out.size();
}

void ZipWriter::flushOut(bool always)
{
    if (!m_device || m_out.isEmpty() || (!always && m_out.size() < FlushSize))
        return;
    if (m_device->write(m_out) != m_out.size())
        throw AppError(QStringLiteral("Could not write the archive: %1").arg(m_device->errorString()),
                       QStringLiteral("ARCHIVE_WRITE"));
    // Bytes leaving the buffer are added here, so position() is the same before and after a flush.
    m_flushed += m_out.size();
    m_out.clear();
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::checkOpen() const
{
    if (m_finished)
        throw AppError(QStringLiteral("The archive is already finished"), QStringLiteral("ARCHIVE_FINISHED"));
}

void ZipWriter::checkLimits(qint64 addedBytes) const
{
    // A total of exactly MaxSize passes. Callers that know their length ask before appending, so a
    // refusal leaves the output as it was.
    if (position() + addedBytes > MaxSize)
        tooLarge();
}

QByteArray ZipWriter::encodeName(const QString &name) const
{
    QByteArray encoded = name.toUtf8();
    // The header's length field has 16 bits and counts UTF-8 bytes, not characters.
    if (encoded.size() > 0xFFFF)
        throw AppError(QStringLiteral("An archive entry name is too long"), QStringLiteral("ARCHIVE_NAME"));
    // Tested before the new entry joins the list: with 65,535 entries present the next one is
    // refused, so the count fits the end record.
    if (m_entries.size() >= MaxEntries)
        throw AppError(QStringLiteral("The archive has too many entries"), QStringLiteral("ARCHIVE_ENTRIES"));
    return encoded;
}

qsizetype ZipWriter::writeLocalHeader(const Written &entry)
{
    checkLimits(LocalHeaderSize + entry.name.size());
    // Taken before the header is appended, because the entry's offset must point at its signature.
    const qsizetype at = position();
    char header[LocalHeaderSize];
    putU32(header, LocalHeaderSignature);
    putU16(header + 4, Version);
    putU16(header + 6, 0);
    putU16(header + 8, entry.method);
    putU16(header + 10, m_stamp.time);
    putU16(header + 12, m_stamp.date);
    putU32(header + 14, entry.crc);
    putU32(header + 18, entry.storedSize);
    putU32(header + 22, entry.size);
    putU16(header + 26, quint16(entry.name.size()));
    putU16(header + 28, 0);
    m_out.append(header, LocalHeaderSize);
    m_out.append(entry.name);
    return at;
}

void ZipWriter::patchLocalHeader(qsizetype at, const Written &entry)
{
    // A header is appended whole and the buffer is flushed whole, so it lies entirely on one side
    // of m_flushed. With m_flushed at 1,048,600, a header at 1,500,000 is found at index 451,400
    // of m_out.
    if (at >= m_flushed) {
        char *header = m_out.data() + (at - m_flushed);
        putU16(header + 8, entry.method);
        putU32(header + 14, entry.crc);
        putU32(header + 18, entry.storedSize);
        putU32(header + 22, entry.size);
        return;
    }
    // The header went out already: its fields are written in place and the file goes on.
    flushOut(true);
    char method[2];
    char sizes[12];
    putU16(method, entry.method);
    putU32(sizes, entry.crc);
    putU32(sizes + 4, entry.storedSize);
    putU32(sizes + 8, entry.size);
    // Checksum and both sizes lie side by side at 14 to 25, so one write covers them; the stamp at
    // 10 to 13 stays. The last seek returns to the end, or the next flush would overwrite entry
    // data.
    const bool written = m_device->seek(at + 8) && m_device->write(method, 2) == 2 && m_device->seek(at + 14)
                         && m_device->write(sizes, 12) == 12 && m_device->seek(m_flushed);
    if (!written)
        throw AppError(QStringLiteral("Could not write the archive: %1").arg(m_device->errorString()),
                       QStringLiteral("ARCHIVE_WRITE"));
}

bool ZipWriter::deflateWhole(QByteArrayView data, QByteArray &out) const
{
    z_stream z{};
    // Negative window bits give raw deflate data without zlib's own header and trailer, which is
    // the form ZIP entries hold.
    if (deflateInit2(&z, m_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // Only a strictly shorter result is used, so the output never needs to grow past the input.
    out.resize(data.size());
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const qsizetype produced = qsizetype(z.total_out);
    deflateEnd(&z);
    // When the output runs out of room, deflate does not reach Z_STREAM_END. For 100 bytes of
    // input, a result of 99 is used and one of 100 is rejected; the contents of `out` then mean
    // nothing.
    if (rc != Z_STREAM_END || produced >= data.size())
        return false;
    out.truncate(produced);
    return true;
}

void ZipWriter::add(const QString &name, QByteArrayView data, Compression compression)
{
    checkOpen();
    // The data of an open entry must follow its header without a gap, so no other entry may come
    // between.
    if (m_stream)
        throw AppError(QStringLiteral("An archive entry is still being written"), QStringLiteral("ARCHIVE_BUSY"));
    if (data.size() >= MaxSize)
        tooLarge();
    Written entry;
    entry.name = encodeName(name);
    entry.crc = crc32(data);
    entry.size = quint32(data.size());
    QByteArray compressed;
    const bool deflated = compression == Compression::Auto && !data.isEmpty() && data.size() <= qsizetype(UINT_MAX)
                          && deflateWhole(data, compressed);
    const QByteArrayView payload = deflated ? QByteArrayView(compressed) : data;
    entry.method = deflated ? MethodDeflate : MethodStored;
    entry.storedSize = quint32(payload.size());
    // Header and payload are checked together, so an entry that does not fit leaves no header
    // behind.
    checkLimits(LocalHeaderSize + entry.name.size() + payload.size());
    entry.offset = quint32(writeLocalHeader(entry));
    m_out.append(payload.data(), payload.size());
    m_entries.append(entry);
    flushOut(false);
}

void ZipWriter::beginEntry(const QString &name, Compression compression)
{
    checkOpen();
    if (m_stream)
        throw AppError(QStringLiteral("An archive entry is still being written"), QStringLiteral("ARCHIVE_BUSY"));
    auto stream = std::make_unique<Stream>();
    stream->entry.name = encodeName(name);
    // Storing is settled from the start, so the header can go out now. Otherwise the method stays
    // open until endEntry() or the probe limit decides it, and no header is written.
    if (compression == Compression::Store) {
        stream->storing = true;
        stream->entry.method = MethodStored;
        stream->headerAt = writeLocalHeader(stream->entry);
        stream->entry.offset = quint32(stream->headerAt);
    }
    // Set last: if the name or the header is refused, no entry is left open.
    m_stream = std::move(stream);
}

void ZipWriter::startStreamDeflate()
{
    Stream &s = *m_stream;
    if (deflateInit2(&s.z, m_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw AppError(QStringLiteral("Compression is not available"), QStringLiteral("ARCHIVE_DEFLATE"));
    // Set directly after the successful init, so that the destructor frees zlib's state even if
    // the header below throws.
    s.deflating = true;
    s.entry.method = MethodDeflate;
    s.headerAt = writeLocalHeader(s.entry);
    s.entry.offset = quint32(s.headerAt);
    // The held bytes are the beginning of the entry and must be compressed before any later piece.
    const QByteArray held = std::exchange(s.held, {});
    deflatePiece(held, false);
}

void ZipWriter::deflatePiece(QByteArrayView piece, bool finish)
{
    Stream &s = *m_stream;
    const char *in = piece.data();
    qsizetype left = piece.size();
    // The body runs once even for an empty piece, which lets endEntry() finish the stream without
    // new data.
    do {
        const uInt take = uInt(qMin<qsizetype>(left, 1 << 24));
        s.z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
        s.z.avail_in = take;
        // Only the final step of a finishing call may carry Z_FINISH, since it ends the stream. A
        // 40 MiB piece goes in as 16, 16 and 8 MiB, and only the 8 can be last.
        const bool last = finish && take == left;
        int rc;
        // A full output chunk may mean that more is waiting, so deflate is called again with fresh
        // room; when finishing, until it reports the end.
        do {
            const qsizetype chunk = qMax<qsizetype>(64 * 1024, deflateBound(&s.z, take) / 4);
            const qsizetype at = m_out.size();
            m_out.resize(at + chunk);
            // Set anew on each pass, because resizing m_out may move its memory.
            s.z.next_out = reinterpret_cast<Bytef *>(m_out.data() + at);
            s.z.avail_out = uInt(chunk);
            rc = deflate(&s.z, last ? Z_FINISH : Z_NO_FLUSH);
            const qsizetype produced = chunk - qsizetype(s.z.avail_out);
            m_out.truncate(at + produced);
            s.storedSize += produced;
            // Z_BUF_ERROR is let through: it only says that a repeated call had nothing more to
            // do.
            if (rc == Z_STREAM_ERROR)
                throw AppError(QStringLiteral("Compression failed"), QStringLiteral("ARCHIVE_DEFLATE"));
        } while (s.z.avail_out == 0 || (last && rc != Z_STREAM_END));
        in += take;
        left -= take;
    } while (left > 0);
    // The compressed length is not known beforehand, so the limit is checked after appending.
    if (position() > MaxSize)
        tooLarge();
    flushOut(false);
}

void ZipWriter::write(QByteArrayView piece)
{
    checkOpen();
    if (!m_stream)
        throw AppError(QStringLiteral("No archive entry is being written"), QStringLiteral("ARCHIVE_IDLE"));
    Stream &s = *m_stream;
    // The raw total is limited even if it compresses well, because the header has a 32-bit field
    // for it too.
    if (s.rawSize + piece.size() >= MaxSize)
        tooLarge();
    s.rawSize += piece.size();
    // The checksum covers the raw bytes, whichever way they are written.
    s.crc = crc32(piece, s.crc);
    if (s.storing) {
        checkLimits(piece.size());
        m_out.append(piece.data(), piece.size());
        flushOut(false);
        return;
    }
    if (s.deflating) {
        deflatePiece(piece, false);
        return;
    }
    s.held.append(piece.data(), piece.size());
    // Exactly 1,048,576 held bytes still wait for endEntry(); one more starts compression.
    if (s.held.size() > StreamProbeLimit)
        startStreamDeflate();
}

void ZipWriter::endEntry()
{
    checkOpen();
    if (!m_stream)
        throw AppError(QStringLiteral("No archive entry is being written"), QStringLiteral("ARCHIVE_IDLE"));
    if (!m_stream->deflating && !m_stream->storing) {
        // The stream is moved out first because add() refuses to run while m_stream is set. The
        // local owner keeps the held bytes alive during the call.
        const std::unique_ptr<Stream> s = std::move(m_stream);
        add(QString::fromUtf8(s->entry.name), s->held);
        return;
    }
    // Drains what zlib still holds back, so storedSize is complete before it goes into the header.
    if (m_stream->deflating)
        deflatePiece({}, true);
    Stream &s = *m_stream;
    s.entry.crc = s.crc;
    s.entry.size = quint32(s.rawSize);
    s.entry.storedSize = quint32(s.storing ? s.rawSize : s.storedSize);
    patchLocalHeader(s.headerAt, s.entry);
    m_entries.append(s.entry);
    m_stream.reset();
}

QByteArray ZipWriter::finish()
{
    checkOpen();
    if (m_stream)
        throw AppError(QStringLiteral("An archive entry is still being written"), QStringLiteral("ARCHIVE_BUSY"));
    const qint64 directoryOffset = position();
    // Repeats each local header's values and adds its offset. Here the fields from the flags to
    // the name length sit two bytes later, after a second version field.
    for (const Written &entry : std::as_const(m_entries)) {
        checkLimits(CentralHeaderSize + entry.name.size());
        char header[CentralHeaderSize];
        putU32(header, CentralHeaderSignature);
        putU16(header + 4, Version);
        putU16(header + 6, Version);
        putU16(header + 8, 0);
        putU16(header + 10, entry.method);
        putU16(header + 12, m_stamp.time);
        putU16(header + 14, m_stamp.date);
        putU32(header + 16, entry.crc);
        putU32(header + 20, entry.storedSize);
        putU32(header + 24, entry.size);
        putU16(header + 28, quint16(entry.name.size()));
        putU16(header + 30, 0);
        putU16(header + 32, 0);
        putU16(header + 34, 0);
        putU16(header + 36, 0);
        putU32(header + 38, 0);
        putU32(header + 42, entry.offset);
        m_out.append(header, CentralHeaderSize);
        m_out.append(entry.name);
    }
    // Two entries with names of 13 and 9 bytes give 2 x 46 + 22 = 114.
    const qint64 directorySize = position() - directoryOffset;
    checkLimits(EndRecordSize);
    char end[EndRecordSize];
    putU32(end, EndRecordSignature);
    putU16(end + 4, 0);
    putU16(end + 6, 0);
    putU16(end + 8, quint16(m_entries.size()));
    putU16(end + 10, quint16(m_entries.size()));
    putU32(end + 12, quint32(directorySize));
    putU32(end + 16, quint32(directoryOffset));
    putU16(end + 20, 0);
    m_out.append(end, EndRecordSize);
    // Set before the last flush, so a finish() whose write failed cannot be repeated and add a
    // second directory.
    m_finished = true;
    flushOut(true);
    // With a device the flush has emptied m_out and the result is empty; otherwise the whole
    // archive is handed over.
    return std::exchange(m_out, {});
}
