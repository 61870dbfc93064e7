#pragma once

#include "app/archive/ZipEntryStream.h"
#include "app/core/AppError.h"

#include <QIODevice>

#include <optional>

// One archive entry as a sequential read-only device, inflated piece by piece as a reader
// (QXmlStreamReader) asks for it, so a part of any size never sits in memory whole. A failure
// of the stream (damaged data, past the limit) ends the device; rethrow() raises it afterwards.
class ZipEntryDevice : public QIODevice
{
    Q_OBJECT
public:
    ZipEntryDevice(QByteArrayView archive, const ZipEntryInfo &entry, qint64 limit);

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended && QIODevice::atEnd(); }
    // Throws the stream's failure, if it had one.
    void rethrow() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    ZipEntryStream m_stream;
    bool m_ended = false;
    std::optional<AppError> m_failure;
};
