/*
 * Keeps every call count and callback in a Log owned by the test, which can then inspect them or
 * fire a position from outside.
 */
#pragma once

#include "app/contacts/PositionProvider.h"

#include <QList>

// A device position service answered by the test: requests wait until answer() is called.
class FakePositionProvider : public PositionProvider
{
public:
    struct Log
    {
        int requests = 0;
        int watches = 0;
        int stops = 0;
        QList<FixCallback> pending;
        WatchCallback watch;
        bool available = true;
    };

    // The log is held by reference and must outlive the provider.
    explicit FakePositionProvider(Log &log) : m_log(log) {}
    bool available() const override { return m_log.available; }
    void requestFix(FixCallback done) override
    {
        ++m_log.requests;
        m_log.pending.append(std::move(done));
    }
    bool startWatch(WatchCallback onPosition) override
    {
        ++m_log.watches;
        m_log.watch = std::move(onPosition);
        return true;
    }
    void stopWatch() override
    {
        ++m_log.stops;
        m_log.watch = nullptr;
    }

    // Answers the oldest request.
    static void answer(Log &log, std::optional<TrackedLocation> fix)
    {
        // The callback leaves the list before it runs, so a request it makes itself waits for the
        // next answer(). With nothing pending, nothing happens.
        if (!log.pending.isEmpty())
            log.pending.takeFirst()(std::move(fix));
    }

private:
    Log &m_log;
};
