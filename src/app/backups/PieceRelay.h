#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// Hands byte pieces to a consumer that runs on a thread of its own, so that making the bytes
// (the database read into JSON) and taking them in (CRC-32 and deflate) overlap instead of
// taking turns. Pieces reach the consumer whole and in order; at most `depth` wait at a time,
// so memory stays bounded however far the producer runs ahead. A failure of the consumer
// reaches the producer at its next push or at finish().
class PieceRelay
{
public:
    using Consumer = std::function<void(QByteArrayView piece)>;

    explicit PieceRelay(Consumer consumer, int depth = 4);
    // Stops the consumer; pieces it has not taken yet are dropped (the work failed or was
    // given up). finish() is the way to end a relay whose work succeeded.
    ~PieceRelay();
    PieceRelay(const PieceRelay &) = delete;
    PieceRelay &operator=(const PieceRelay &) = delete;

    // Queues a copy of `piece`, waiting while `depth` pieces are queued.
    void push(QByteArrayView piece);
    // Waits until the consumer has taken every piece, ends its thread and rethrows its failure.
    void finish();

private:
    void run();
    void rethrowFailure();

    Consumer m_consumer;
    const size_t m_depth;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_pieces;
    bool m_closed = false;  // no more pieces will come
    bool m_stopped = false; // give up what is queued
    bool m_busy = false;    // the consumer holds a piece
    std::exception_ptr m_failure;
    std::thread m_thread;
};
