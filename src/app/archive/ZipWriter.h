#pragma once

#include "app/archive/ZipFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class QIODevice;

// Writes a ZIP archive into memory, or through to a seekable device (a file) a megabyte at a
// time, entry after entry, every entry stamped with one moment.
//
//   ZipWriter writer(moment);
//   writer.add("manifest.json", manifest);       // whole entry: deflated only when smaller
//   writer.beginEntry("data.json");              // streamed entry: written piece by piece
//   writer.write(piece); ...
//   writer.endEntry();
//   QByteArray archive = writer.finish();
//
// A streamed entry is held raw up to `StreamProbeLimit` bytes and then follows the same
// rule as `add`; past that limit it is deflated as it arrives, so large entries never sit
// in memory uncompressed. A streamed entry begun with `Compression::Store` goes straight to
// the output, stored. Data, offsets or entry counts beyond the format's 32-bit fields
// are refused with an AppError. Compression failures fall back to storing.
class ZipWriter
{
public:
    enum class Compression { Auto, Store };
    static constexpr qsizetype StreamProbeLimit = 1 << 20;

    explicit ZipWriter(const QDateTime &moment = {}, int level = 6);
    // Into `device` from its current position (its start), which must stay open and seekable:
    // a streamed entry's header is completed in place. finish() then returns nothing. A
    // failed write (a full disk) throws.
    ZipWriter(QIODevice *device, const QDateTime &moment = {}, int level = 6);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    void add(const QString &name, QByteArrayView data, Compression compression = Compression::Auto);

    void beginEntry(const QString &name, Compression compression = Compression::Auto);
    void write(QByteArrayView piece);
    void endEntry();

    // The central directory and end record; the writer is spent afterwards.
    QByteArray finish();

    // Bytes written so far.
    qint64 size() const { return position(); }

private:
    struct Written
    {
        QByteArray name;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 storedSize = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };
    struct Stream;

    static constexpr qsizetype FlushSize = 1 << 20;
    qint64 position() const;
    void flushOut(bool always);
    void checkOpen() const;
    void checkLimits(qint64 addedBytes) const;
    QByteArray encodeName(const QString &name) const;
    qsizetype writeLocalHeader(const Written &entry);
    void patchLocalHeader(qsizetype at, const Written &entry);
    bool deflateWhole(QByteArrayView data, QByteArray &out) const;
    void startStreamDeflate();
    void deflatePiece(QByteArrayView piece, bool finish);

    zip::DosStamp m_stamp;
    int m_level;
    QByteArray m_out;         // the bytes from m_flushed on
    QIODevice *m_device = nullptr;
    qint64 m_flushed = 0;     // bytes already on the device
    QList<Written> m_entries;
    std::unique_ptr<Stream> m_stream;
    bool m_finished = false;
};
