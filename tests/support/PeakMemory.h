#pragma once

#include <QFile>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// The process's peak resident memory (VmHWM) since the last reset, on Linux: what a test of
// a memory bound measures in its own process.
namespace PeakMemory {

// Starts a new peak from the memory in use now; false where the system cannot. The heap
// first gives back what is free, so that memory an earlier step freed, still resident,
// cannot hide what the measured step takes.
inline bool reset()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// In KiB, as the system gives it; -1 where it does not say.
inline qint64 kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// In MiB; -1 where the system does not say.
inline qint64 mib()
{
    const qint64 peak = kib();
    return peak < 0 ? -1 : peak / 1024;
}

// In MiB with its fraction; 0 where the system does not say.
inline double mibExact()
{
    const qint64 peak = kib();
    return peak < 0 ? 0 : double(peak) / 1024.0;
}

} // namespace PeakMemory
