/*
 * Runs a bounded queue between one producer and a consumer thread. push() adds copies at the back,
 * run() takes them from the front, and one mutex guards the queue, the flags and the stored
 * failure. Both sides wait on the same condition variable, so each change is announced with
 * notify_all.
 */
#include "app/backups/PieceRelay.h"

// The thread is the last member declared, so the rest exists before run() uses it. A depth of 0
// becomes 1, or push() would wait forever.
PieceRelay::PieceRelay(Consumer consumer, int depth)
    : m_consumer(std::move(consumer)), m_depth(size_t(std::max(1, depth))), m_thread([this] { run(); })
{
}

PieceRelay::~PieceRelay()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_stopped = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PieceRelay::rethrowFailure()
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void PieceRelay::push(QByteArrayView piece)
{
    QByteArray copy(piece.data(), piece.size());
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_failure || m_pieces.size() < m_depth; });
    rethrowFailure();
    m_pieces.push_back(std::move(copy));
    lock.unlock();
    m_changed.notify_all();
}

void PieceRelay::finish()
{
    {
        std::unique_lock lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
        // An empty queue is not enough: the last piece may still be with the consumer.
        m_changed.wait(lock, [this] { return m_failure || (m_pieces.empty() && !m_busy); });
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    rethrowFailure();
}

void PieceRelay::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopped || !m_pieces.empty() || m_closed; });
        if (m_stopped || m_pieces.empty())
            return; // given up, or closed with nothing left
        QByteArray piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_busy = true;
        // Unlocked while consuming, so the producer can queue more meanwhile.
        lock.unlock();
        m_changed.notify_all();
        std::exception_ptr failure;
        try {
            m_consumer(piece);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_busy = false;
        if (failure) {
            m_failure = failure;
            m_pieces.clear();
            m_changed.notify_all();
            return;
        }
        m_changed.notify_all();
    }
}
