/*
 * One mutex guards the queue, the flags and the failure, and one condition variable wakes both
 * sides to recheck their own condition. post() fills the queue; loop() empties it and releases the
 * mutex while a write runs, so posting can go on meanwhile.
 */
#include "app/data/WriteBehind.h"

#include <algorithm>

WriteBehind::WriteBehind(int depth) : m_depth(std::max(1, depth)) {}

WriteBehind::~WriteBehind()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_writes.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void WriteBehind::throwFailure()
{
    // The failure is never cleared, so each later post() or wait() throws it again.
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void WriteBehind::post(std::function<void()> write)
{
    std::unique_lock lock(m_mutex);
    // The running write has left the queue: with depth 2, one may run while two wait, and a
    // further post blocks.
    m_changed.wait(lock, [&] { return m_failure || int(m_writes.size()) < m_depth; });
    throwFailure();
    m_writes.push_back(std::move(write));
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
    lock.unlock();
    m_changed.notify_all();
}

void WriteBehind::wait()
{
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough, because the last write may still be running.
    m_changed.wait(lock, [&] { return m_failure || (m_writes.empty() && !m_busy); });
    throwFailure();
}

void WriteBehind::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_writes.empty(); });
        if (m_stopping)
            return;
        std::function<void()> write = std::move(m_writes.front());
        m_writes.pop_front();
        m_busy = true;
        lock.unlock();
        m_changed.notify_all(); // room for the next post
        std::exception_ptr failure;
        try {
            write();
        } catch (...) {
            failure = std::current_exception();
        }
        write = nullptr; // what the write held goes before the caller hears it is done
        lock.lock();
        m_busy = false;
        if (failure) {
            m_failure = failure;
            m_writes.clear();
        }
        m_changed.notify_all();
    }
}
