#include "app/data/AccessQueue.h"

// The turn is a ticket lock over `m_nextTicket` and `m_serving`, both only ever touched
// through atomic references: a turn nobody waits for is taken and given back with one atomic
// step each, and the mutex and the condition serve only the threads that have to wait.
namespace {

using Counter = std::atomic_ref<std::uint64_t>;
using Waiters = std::atomic_ref<int>;

} // namespace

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
    const std::uint64_t ticket = Counter(m_nextTicket).fetch_add(1);
    if (Counter(m_serving).load() != ticket) {
        std::unique_lock lock(m_mutex);
        // Counted under the mutex before the test: a release that moves the turn after the
        // test sees the waiter and notifies it through the same mutex.
        Waiters(m_waiting).fetch_add(1);
        m_turnChanged.wait(lock, [&] { return Counter(m_serving).load() == ticket; });
        Waiters(m_waiting).fetch_sub(1);
    }
    m_owner.store(self, std::memory_order_relaxed);
    m_recursion = 1;
}

void AccessQueue::release()
{
    if (--m_recursion > 0)
        return;
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    Counter(m_serving).fetch_add(1);
    if (Waiters(m_waiting).load() > 0) {
        // Taking the mutex orders the notification after a waiter's test of the turn.
        { const std::lock_guard lock(m_mutex); }
        m_turnChanged.notify_all();
    }
}

// Only the thread holding the turn reads or writes the depth, so no lock is needed.
int AccessQueue::transactionDepth() const
{
    if (m_owner.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return 0;
    return m_transactionDepth;
}

int AccessQueue::enterTransaction()
{
    return m_transactionDepth++;
}

void AccessQueue::leaveTransaction()
{
    --m_transactionDepth;
}
