#pragma once

#include "app/data/AccessQueue.h"
#include "app/data/QueuedConnection.h"

#include <QTemporaryDir>

#include <memory>

// A throw-away SQLite database with the program's schema, in a private temporary folder and
// on an access queue of its own (the shop's connection is never held up by it), removed with
// the object. An import restores a backup into one to have the schema's own checks run on
// every row without touching the shop's data.
class ScratchDatabase
{
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    QueuedConnection &connection() { return *m_connection; }

private:
    QTemporaryDir m_dir;
    QString m_key;
    AccessQueue m_queue;
    std::unique_ptr<QueuedConnection> m_connection;
};
