#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// Writes run in the order given on a thread of their own while the caller goes on preparing
// the next ones (a restore's multi-row INSERTs while it reads on through the file). At most
// `depth` writes wait to start: post() blocks past that, so what the writes hold stays small.
//
// The first write that throws stops the writer: every write after it is dropped unrun, and
// its exception is thrown again by the next post() or wait(), on the caller's thread. The
// destructor drops what has not started and waits for the write running, so that once it
// returns nothing of the caller's (a buffer, a connection) is in use any more.
class WriteBehind
{
public:
    explicit WriteBehind(int depth = 2);
    ~WriteBehind();
    WriteBehind(const WriteBehind &) = delete;
    WriteBehind &operator=(const WriteBehind &) = delete;

    void post(std::function<void()> write);
    // Returns once every write posted has run; throws the first failure.
    void wait();

private:
    void loop();
    void throwFailure(); // with the mutex held

    const int m_depth;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_writes;
    bool m_busy = false;     // a write is running
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // started with the first write
};
