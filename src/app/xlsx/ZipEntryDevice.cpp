#include "app/xlsx/ZipEntryDevice.h"

#include "app/archive/ZipFormat.h"

namespace {

// A declared size past the limit is refused before anything is inflated.
const ZipEntryInfo &withinLimit(const ZipEntryInfo &entry, qint64 limit)
{
    if (qint64(entry.size) > limit || (entry.method == zip::MethodStored && qint64(entry.storedSize) > limit))
        throw AppError(QStringLiteral("An archive entry is larger than allowed"), QStringLiteral("ARCHIVE_TOO_LARGE"));
    return entry;
}

} // namespace

ZipEntryDevice::ZipEntryDevice(QByteArrayView archive, const ZipEntryInfo &entry, qint64 limit)
    : m_stream(archive, withinLimit(entry, limit), limit)
{
    open(QIODevice::ReadOnly);
}

qint64 ZipEntryDevice::readData(char *data, qint64 maxSize)
{
    // QIODevice also asks for nothing at times; only the stream's own end ends the device.
    if (m_ended || maxSize <= 0)
        return 0;
    try {
        const qint64 read = m_stream.read(data, maxSize);
        if (read > 0)
            return read;
    } catch (const AppError &error) {
        // Exceptions do not pass through Qt's reader: it sees the end, the caller the failure.
        m_failure = error;
    }
    m_ended = true;
    return 0;
}

void ZipEntryDevice::rethrow() const
{
    if (m_failure)
        throw *m_failure;
}
