#include "app/data/AccessQueue.h"

AccessQueue &AccessQueue::shared()
{
    static AccessQueue queue;
    return queue;
}

void AccessQueue::acquire()
{
    const auto self = std::this_thread::get_id();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_recursion;
        return;
    }
    std::unique_lock lock(m_mutex);
    const std::uint64_t ticket = m_nextTicket++;
    if (m_owner.load(std::memory_order_relaxed) != std::thread::id() || m_serving != ticket) {
        ++m_waiting;
        m_turnChanged.wait(lock, [&] { return m_owner.load(std::memory_order_relaxed) == std::thread::id() && m_serving == ticket; });
        --m_waiting;
    }
    m_owner.store(self, std::memory_order_relaxed);
    m_recursion = 1;
}

void AccessQueue::release()
{
    if (--m_recursion > 0)
        return;
    std::unique_lock lock(m_mutex);
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    ++m_serving;
    const bool waiters = m_waiting > 0;
    lock.unlock();
    if (waiters)
        m_turnChanged.notify_all();
}

int AccessQueue::transactionDepth() const
{
    if (m_owner.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return 0;
    std::lock_guard lock(m_mutex);
    return m_transactionDepth;
}

int AccessQueue::enterTransaction()
{
    std::lock_guard lock(m_mutex);
    return m_transactionDepth++;
}

void AccessQueue::leaveTransaction()
{
    std::lock_guard lock(m_mutex);
    --m_transactionDepth;
}
