/*
 * Lists an archive's entries by walking its local headers once, during construction, and then
 * opens or reads their data on request. Both sources, bytes in memory and a device, go through
 * bytesAt(), so readHeaders() has a single parsing path. The data itself is not touched while
 * listing; open() hands its place and size to a ZipEntryStream.
 */
#include "app/archive/ZipReader.h"

#include "app/archive/ZipFormat.h"
#include "app/core/AppError.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"

#include <QIODevice>

using namespace zip;

namespace {

[[noreturn]] void truncated()
{
    throw AppError(QStringLiteral("The archive is damaged (truncated entry)"), QStringLiteral("ARCHIVE_DAMAGED"));
}

} // namespace

// Delegates with a null device so that the other constructor skips readHeaders(), which has to
// wait until m_archive is set.
ZipReader::ZipReader(QByteArrayView archive) : ZipReader(static_cast<QIODevice *>(nullptr))
{
    m_archive = archive;
    readHeaders();
}

ZipReader::ZipReader(QIODevice *archive) : m_device(archive)
{
    if (m_device)
        readHeaders();
}

QByteArray ZipReader::bytesAt(qint64 at, qint64 size) const
{
    // Both values are clamped: asking for 30 bytes at 90 of a 100-byte archive gives 10, and at
    // 100 gives none.
    if (!m_device)
        return m_archive.sliced(qMin(at, qint64(m_archive.size())), qMin(size, qMax<qint64>(0, m_archive.size() - at))).toByteArray();
    QByteArray bytes(size, Qt::Uninitialized);
    const qint64 got = m_device->seek(at) ? m_device->read(bytes.data(), size) : -1;
    if (got < 0)
        truncated();
    bytes.truncate(got);
    return bytes;
}

void ZipReader::readHeaders()
{
    const qint64 total = m_device ? m_device->size() : m_archive.size();
    qint64 pos = 0;
    for (;;) {
        const QByteArray header = bytesAt(pos, LocalHeaderSize);
        if (header.size() < 4 || readU32(header.constData()) != LocalHeaderSignature)
            break;
        if (header.size() < LocalHeaderSize)
            truncated();
        const char *h = header.constData();
        ZipEntryInfo entry;
        const quint16 flags = readU16(h + 6);
        entry.method = readU16(h + 8);
        entry.crc = readU32(h + 14);
        entry.storedSize = readU32(h + 18);
        entry.size = readU32(h + 22);
        const qint64 nameLength = readU16(h + 26);
        const qint64 extraLength = readU16(h + 28);
        // Checked before the sizes are used, because with this flag they may not be filled in yet.
        if (flags & FlagDataDescriptor)
            break;
        const qint64 nameAt = pos + LocalHeaderSize;
        entry.dataOffset = nameAt + nameLength + extraLength;
        // The first test keeps the subtraction in the second from going negative, so the next pos
        // never passes the end.
        if (entry.dataOffset > total || entry.storedSize > total - entry.dataOffset)
            truncated();
        if (entry.method != MethodStored && entry.method != MethodDeflate)
            throw errorWithValues(tr_key("Unsupported ZIP compression method: {method}"),
                                  {{"method", int(entry.method)}}, QStringLiteral("ARCHIVE_METHOD"));
        entry.name = QString::fromUtf8(bytesAt(nameAt, nameLength));
        pos = entry.dataOffset + entry.storedSize;
        m_entries.append(std::move(entry));
    }
}

const ZipEntryInfo *ZipReader::find(const QString &name) const
{
    // Searched from the back so that the latest entry of a repeated name wins.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
        if (m_entries.at(i).name == name)
            return &m_entries.at(i);
    return nullptr;
}

ZipEntryStream ZipReader::open(const ZipEntryInfo &entry, qint64 limit) const
{
    return m_device ? ZipEntryStream(m_device, entry, limit) : ZipEntryStream(m_archive, entry, limit);
}

QByteArray ZipReader::read(const ZipEntryInfo &entry, qint64 limit) const
{
    return open(entry, limit).readAll();
}
