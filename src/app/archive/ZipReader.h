#pragma once

#include "app/archive/ZipEntryInfo.h"
#include "app/archive/ZipEntryStream.h"

#include <QByteArrayView>
#include <QList>

class QIODevice;

// Reads the archives this system writes: the local headers from the start of the file, one
// after another, up to the first position that holds none (the central directory). Every
// size and offset is checked against the bytes at hand; an entry with a data descriptor
// (sizes after the data) ends the listing, as such archives are not ours. The bytes (or the
// device) must outlive the reader and its streams.
class ZipReader
{
public:
    explicit ZipReader(QByteArrayView archive);
    // The same from an archive file, read where it is needed: memory holds the headers and a
    // stream's buffer, never the archive.
    explicit ZipReader(QIODevice *archive);

    // In archive order; a later entry of a name shadows an earlier one in `find`.
    const QList<ZipEntryInfo> &entries() const { return m_entries; }
    const ZipEntryInfo *find(const QString &name) const;

    ZipEntryStream open(const ZipEntryInfo &entry, qint64 limit = 0xFFFFFFFFLL) const;
    QByteArray read(const ZipEntryInfo &entry, qint64 limit = 0xFFFFFFFFLL) const;

private:
    // Up to `size` bytes of the archive from `at` (fewer at its end).
    QByteArray bytesAt(qint64 at, qint64 size) const;
    void readHeaders();

    QByteArrayView m_archive;
    QIODevice *m_device = nullptr;
    QList<ZipEntryInfo> m_entries;
};
