/*
 * Holds the one process-wide observer as an atomic, unowned pointer that threads can read without
 * a lock.
 */
#include "app/data/WaitObserver.h"

#include <atomic>

namespace {
std::atomic<WaitObserver *> current{nullptr};
}

WaitObserver::~WaitObserver()
{
    remove(this);
}

void WaitObserver::install(WaitObserver *observer)
{
    current.store(observer, std::memory_order_release);
}

void WaitObserver::remove(WaitObserver *observer)
{
    WaitObserver *expected = observer;
    // Clears the slot only while it still holds `observer`, so destroying an older observer leaves
    // its successor installed.
    current.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

WaitObserver *WaitObserver::installed()
{
    return current.load(std::memory_order_acquire);
}
