#pragma once

#include <QString>

// A lock on a file that the system drops when its process ends, however it ends: a copy that
// crashed leaves the file behind but never the lock. Taking it writes the owner's process id
// into the file for whoever looks, without syncing it to disk: nothing in it must survive a
// restart, and a sync would hold up every start.
class InstanceLock
{
public:
    enum class Result {
        Taken,         // this process holds the lock now
        HeldElsewhere, // another process holds it
        Failed,        // the file could not be opened; see error()
    };

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Does not wait; taking a lock already held by this object answers Taken.
    Result tryLock();
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    qintptr m_handle = -1;
};
