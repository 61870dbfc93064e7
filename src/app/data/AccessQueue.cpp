#include "app/data/AccessQueue.h"

AccessQueue &AccessQueue::shared()
{
    static AccessQueue queue;
    return queue;
}

void AccessQueue::acquire()
{
    std::unique_lock lock(m_mutex);
    const auto self = std::this_thread::get_id();
    if (m_recursion > 0 && m_owner == self) {
        ++m_recursion;
        return;
    }
    const std::uint64_t ticket = m_nextTicket++;
    if (m_recursion != 0 || m_serving != ticket) {
        ++m_waiting;
        m_turnChanged.wait(lock, [&] { return m_recursion == 0 && m_serving == ticket; });
        --m_waiting;
    }
    m_owner = self;
    m_recursion = 1;
}

void AccessQueue::release()
{
    std::unique_lock lock(m_mutex);
    if (--m_recursion > 0)
        return;
    m_owner = std::thread::id();
    ++m_serving;
    const bool waiters = m_waiting > 0;
    lock.unlock();
    if (waiters)
        m_turnChanged.notify_all();
}

int AccessQueue::transactionDepth() const
{
    std::lock_guard lock(m_mutex);
    return m_recursion > 0 && m_owner == std::this_thread::get_id() ? m_transactionDepth : 0;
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
