#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The one queue in front of the shared connection. Statements run one at a time, in the
// order they arrive, from any thread. A thread that holds its turn (a transaction) may queue
// more work, which runs at once inside that turn; other threads wait until the turn ends,
// so nothing of theirs lands inside someone else's transaction.
//
// One connection cannot run two statements at once anyway, so reads are served in arrival
// order like writes: a read never starts before the write queued ahead of it finished, a
// write never overtakes a read, and a failed statement releases its turn like any other.
class AccessQueue
{
public:
    static AccessQueue &shared();

    template <class Task>
    decltype(auto) queueRead(Task &&task)
    {
        Turn turn(*this);
        return task();
    }

    template <class Task>
    decltype(auto) queueWrite(Task &&task)
    {
        Turn turn(*this);
        return task();
    }

    // Holds the queue for the calling thread for the life of the object; re-entrant.
    class Turn
    {
    public:
        explicit Turn(AccessQueue &queue) : m_queue(queue) { m_queue.acquire(); }
        ~Turn() { m_queue.release(); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

    private:
        AccessQueue &m_queue;
    };

    // True while a thread other than the caller holds the turn.
    bool heldByAnotherThread() const
    {
        const std::thread::id owner = m_owner.load(std::memory_order_relaxed);
        return owner != std::thread::id() && owner != std::this_thread::get_id();
    }

    // Transaction nesting of the thread that holds the turn; 0 for every other thread.
    int transactionDepth() const;
    // Called with the turn held: returns the depth before entering.
    int enterTransaction();
    void leaveTransaction();

private:
    void acquire();
    void release();

    mutable std::mutex m_mutex;
    std::condition_variable m_turnChanged;
    // A ticket lock: the three counters are only touched through std::atomic_ref, so a turn
    // nobody waits for takes no lock; the mutex and the condition serve waiting threads.
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_serving = 0;
    // Only the owning thread can find its own id here, so re-entry by the owner (statements
    // inside its transaction) takes no lock.
    std::atomic<std::thread::id> m_owner{};
    int m_recursion = 0; // touched by the owner only
    int m_waiting = 0;
    int m_transactionDepth = 0; // touched by the owner only
};
