/*
 * Parses a ZIP archive's central directory into a list of entries and hands out their bytes. The
 * constructor does all the parsing: it finds the end record, walks the headers it points to and
 * follows each one to its local header to learn where the data starts. It throws on the first
 * inconsistency, so an existing object has a fully checked list. Reading then goes through a
 * ZipEntryStream over the same bytes.
 */
#include "app/archive/ZipDirectory.h"

#include "app/archive/ZipFormat.h"
#include "app/core/AppError.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"

using namespace zip;

namespace {

constexpr quint16 FlagEncrypted = 0x0001;
constexpr qint64 MaxCommentLength = 0xFFFF;

[[noreturn]] void badOffset()
{
    throw AppError(QStringLiteral("The archive is damaged (an offset or size points outside the file)"),
                   QStringLiteral("ARCHIVE_BAD_OFFSET"));
}

// The end record's position: searched backwards from the last place it can start, over at
// most the longest comment the format allows.
qint64 findEndRecord(QByteArrayView archive)
{
    const qint64 total = archive.size();
    if (total < EndRecordSize)
        return -1;
    const qint64 lowest = qMax<qint64>(0, total - EndRecordSize - MaxCommentLength);
    // The first match from the back wins; an archive without a comment matches on the first probe.
    for (qint64 pos = total - EndRecordSize; pos >= lowest; --pos)
        if (readU32(archive.data() + pos) == EndRecordSignature)
            return pos;
    return -1;
}

} // namespace

ZipDirectory::ZipDirectory(QByteArrayView archive) : m_archive(archive)
{
    const qint64 total = archive.size();
    const char *base = archive.data();
    const qint64 end = findEndRecord(archive);
    if (end < 0)
        throw AppError(QStringLiteral("The archive has no end record"), QStringLiteral("ARCHIVE_NO_END_RECORD"));
    // Offsets 10 and 16 of the end record hold the entry count and the start of the directory. The
    // directory lies before the end record, so `end` also bounds the walk below.
    const int count = readU16(base + end + 10);
    qint64 pos = readU32(base + end + 16);
    if (pos > end)
        badOffset();
    int read = 0;
    // At least four bytes must remain before the signature can be read; the full header size is
    // checked only once the signature matches.
    for (; read < count && end - pos >= 4 && readU32(base + pos) == CentralHeaderSignature; ++read) {
        if (end - pos < CentralHeaderSize)
            badOffset();
        const char *h = base + pos;
        const quint16 flags = readU16(h + 8);
        ZipEntryInfo entry;
        entry.method = readU16(h + 10);
        entry.crc = readU32(h + 16);
        entry.storedSize = readU32(h + 20);
        entry.size = readU32(h + 24);
        const qint64 nameLength = readU16(h + 28);
        const qint64 extraLength = readU16(h + 30);
        const qint64 commentLength = readU16(h + 32);
        const qint64 localAt = readU32(h + 42);
        // Three variable-length parts follow the fixed header. Their sum is checked against `end`
        // before the name is read, and it also gives the position of the next header.
        const qint64 next = pos + CentralHeaderSize + nameLength + extraLength + commentLength;
        if (next > end)
            badOffset();
        entry.name = QString::fromUtf8(h + CentralHeaderSize, nameLength);
        if (flags & FlagEncrypted)
            throw AppError(QStringLiteral("The archive holds an encrypted entry"), QStringLiteral("ARCHIVE_ENCRYPTED"));
        if (entry.method != MethodStored && entry.method != MethodDeflate)
            throw errorWithValues(tr_key("Unsupported ZIP compression method: {method}"),
                                  {{"method", int(entry.method)}}, QStringLiteral("ARCHIVE_METHOD"));
        // The range test comes first because it keeps the signature read inside the archive.
        if (localAt > total - LocalHeaderSize || readU32(base + localAt) != LocalHeaderSignature)
            badOffset();
        // The data starts after the local header's own name and extra field, whose lengths may
        // differ from those in the central header, so they are read again here.
        entry.dataOffset = localAt + LocalHeaderSize + readU16(base + localAt + 26) + readU16(base + localAt + 28);
        if (entry.dataOffset > total || entry.storedSize > total - entry.dataOffset)
            badOffset();
        m_entries.append(std::move(entry));
        pos = next;
    }
    // Fewer headers than the end record counts: the directory is not where it says. (A
    // count of 0xFFFF belongs to a ZIP64 archive, whose own records are not read.)
    if (read < count && count != MaxEntries)
        badOffset();
}

const ZipEntryInfo *ZipDirectory::find(const QString &name) const
{
    // Searches from the back so that a later entry of the same name wins.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
        if (m_entries.at(i).name == name)
            return &m_entries.at(i);
    return nullptr;
}

QByteArray ZipDirectory::read(const ZipEntryInfo &entry, qint64 limit) const
{
    // A stored entry yields as many bytes as it stores, so its stored size must fit the limit as
    // well. A deflated entry may understate its size, so the stream gets the limit too and counts
    // what it really produces.
    if (qint64(entry.size) > limit || (entry.method == MethodStored && entry.storedSize > limit))
        throw AppError(QStringLiteral("An archive entry is larger than allowed"), QStringLiteral("ARCHIVE_TOO_LARGE"));
    return ZipEntryStream(m_archive, entry, limit).readAll();
}
