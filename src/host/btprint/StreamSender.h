#pragma once

#include <QByteArray>

#include <chrono>

class RfcommStream;

// Writes one byte stream over an RfcommStream: connect, write everything, close. A connect
// that does not finish within `connect`, or a write that makes no progress within `write`,
// fails with the connect or send text, so an unreachable printer never holds a worker.
class StreamSender
{
public:
    struct Timeouts
    {
        std::chrono::milliseconds connect{15000};
        std::chrono::milliseconds write{15000};
    };

    // The code in the failure text of a time-out (ETIMEDOUT).
    static constexpr int TimedOut = 110;

    // Runs a local event loop on the calling thread. Throws CommandError on failure.
    static void send(RfcommStream &stream, quint64 address, const QByteArray &bytes, Timeouts timeouts);
};
