#pragma once

#include <QByteArray>
#include <QList>

// A long table of cases shared out over several CTest runs (quvenda_test_shards in
// cmake/Quvenda.cmake): QUVENDA_TEST_SHARD="k/n" keeps every n-th case from k. Without it
// every case is in.
inline bool inTestShard(int index)
{
    const QList<QByteArray> parts = qgetenv("QUVENDA_TEST_SHARD").split('/');
    if (parts.size() != 2)
        return true;
    bool shardOk = false;
    bool countOk = false;
    const int shard = parts.at(0).toInt(&shardOk);
    const int count = parts.at(1).toInt(&countOk);
    return !shardOk || !countOk || count <= 0 || index % count == shard;
}
