#pragma once

#include "app/archive/ZipEntryInfo.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class QIODevice;

// Reads one entry's uncompressed bytes piece by piece, so an entry of any size passes
// through a small buffer. More than `limit` bytes (4 GiB by default) or damaged compressed
// data fail with an AppError instead of growing without end.
class ZipEntryStream
{
public:
    ZipEntryStream(QByteArrayView archive, const ZipEntryInfo &entry, qint64 limit);
    // The same from an archive file, its stored bytes read a buffer at a time from the
    // entry's offset (the device's position is set before every read, so streams and their
    // reader may share it). The device must outlive the stream; a failed read is damage.
    ZipEntryStream(QIODevice *archive, const ZipEntryInfo &entry, qint64 limit);
    ~ZipEntryStream();
    ZipEntryStream(ZipEntryStream &&) noexcept;
    ZipEntryStream &operator=(ZipEntryStream &&) = delete;

    // Up to `max` bytes into `out`; 0 once the entry has ended.
    qint64 read(char *out, qint64 max);
    // Everything left, as one buffer.
    QByteArray readAll();
    qint64 produced() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
