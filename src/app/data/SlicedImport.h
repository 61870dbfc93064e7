#pragma once

#include "app/data/QueryBuilder.h"

#include <QElapsedTimer>
#include <QList>
#include <QVariantMap>

#include <chrono>
#include <thread>

// Writes the rows of an imported sheet in slices of about kSliceMs, each slice its own
// transaction, with a short pause between them: another program writing the same file (a
// till) waits at most one slice, never the whole import. `startSlice` runs first inside each
// slice's transaction (so what a slice numbers is allocated there) and returns the slice's
// row writer, called as `writeRow(record, tally)`. A slice run again after a server deadlock
// starts over from its own first row with a fresh tally, so the result counts each row once.
// `Tally` has `inserted` and `skipped` (a list).
namespace slicedimport {

// A program waiting for the write lock looks every millisecond; without the pause the next
// slice would take the lock again before anyone could.
inline constexpr qint64 kSliceMs = 10;
inline constexpr std::chrono::milliseconds kPause{3};

template <class Tally, class StartSlice>
Tally run(const QList<QVariantMap> &records, StartSlice startSlice)
{
    Tally result;
    qsizetype next = 0;
    while (next < records.size()) {
        Tally slice;
        qsizetype cursor = next;
        QueryBuilder::transaction([&](QueuedConnection &) {
            slice = {};
            cursor = next;
            auto writeRow = startSlice();
            QElapsedTimer sliceTime;
            sliceTime.start();
            do
                writeRow(records.at(cursor++), slice);
            while (cursor < records.size() && sliceTime.elapsed() < kSliceMs);
        });
        next = cursor;
        result.inserted += slice.inserted;
        result.skipped.append(slice.skipped);
        if (next < records.size())
            std::this_thread::sleep_for(kPause);
    }
    return result;
}

} // namespace slicedimport
