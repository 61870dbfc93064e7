/*
 * Guards one bridge pointer with a mutex: put() and stop() swap it out under the lock and stop the
 * removed bridge only after releasing it.
 */
#include "host/BridgeState.h"

#include <utility>

bool BridgeState::holdsBridge() const
{
    std::lock_guard lock(m_mutex);
    return m_bridge != nullptr;
}

void BridgeState::put(std::unique_ptr<BridgeHandle> bridge)
{
    std::unique_ptr<BridgeHandle> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_bridge, std::move(bridge));
    }
    if (previous)
        previous->stop();
}

std::unique_ptr<BridgeHandle> BridgeState::take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_bridge, nullptr);
}

void BridgeState::stop()
{
    // Stopped outside the lock: stopping waits for the process, and nothing else should
    // wait behind it.
    if (std::unique_ptr<BridgeHandle> bridge = take())
        bridge->stop();
}

void BridgeState::access(const std::function<void(std::unique_ptr<BridgeHandle> &slot)> &work)
{
    std::lock_guard lock(m_mutex);
    // `work` must not call this object's other methods: they lock the same mutex, which is not
    // recursive.
    work(m_bridge);
}
