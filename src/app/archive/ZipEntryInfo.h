#pragma once

#include <QString>
#include <QtGlobal>

// Where one entry of an archive lies, as its local header describes it.
struct ZipEntryInfo
{
    QString name;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 size = 0;       // uncompressed size as recorded (not trusted)
    qint64 dataOffset = 0;  // first byte of the stored data
    qint64 storedSize = 0;
};
