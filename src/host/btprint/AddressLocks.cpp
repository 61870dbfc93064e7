#include "host/btprint/AddressLocks.h"

std::unique_lock<QMutex> AddressLocks::hold(quint64 address)
{
    std::shared_ptr<QMutex> lock;
    {
        const QMutexLocker guard(&m_guard);
        std::shared_ptr<QMutex> &slot = m_locks[address];
        if (!slot)
            slot = std::make_shared<QMutex>();
        lock = slot;
    }
    // Few printers per shop: the mutexes are kept for the life of the program.
    return std::unique_lock<QMutex>(*lock);
}
