#pragma once

#include <QHash>
#include <QMutex>

#include <memory>
#include <mutex>

// One lock per device address: jobs to the same printer run one after another (a printer
// takes one RFCOMM connection at a time), jobs to different printers side by side.
class AddressLocks
{
public:
    std::unique_lock<QMutex> hold(quint64 address);

private:
    QMutex m_guard;
    QHash<quint64, std::shared_ptr<QMutex>> m_locks;
};
