#pragma once

#include "app/archive/ZipEntryInfo.h"
#include "app/archive/ZipEntryStream.h"

#include <QByteArrayView>
#include <QList>

// Reads an archive written by any ZIP tool through its central directory (found from the
// end record), so data descriptors and entries of other programs are understood. Every
// offset, length and size is checked against the bytes at hand before it is followed; only
// stored and deflated entries are listed, and encrypted ones are refused. Failures are
// AppErrors with the codes ARCHIVE_NO_END_RECORD, ARCHIVE_BAD_OFFSET, ARCHIVE_METHOD and
// ARCHIVE_ENCRYPTED, so callers can word them for their own files. The bytes must outlive
// the reader and its streams.
class ZipDirectory
{
public:
    explicit ZipDirectory(QByteArrayView archive);

    const QList<ZipEntryInfo> &entries() const { return m_entries; }
    // The last entry of that name, null when there is none.
    const ZipEntryInfo *find(const QString &name) const;

    // The entry's bytes, failing with ARCHIVE_TOO_LARGE past `limit` uncompressed bytes
    // (checked against the recorded size first, then while inflating).
    QByteArray read(const ZipEntryInfo &entry, qint64 limit) const;

private:
    QByteArrayView m_archive;
    QList<ZipEntryInfo> m_entries;
};
