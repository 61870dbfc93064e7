#pragma once

#include "host/BridgeHandle.h"

#include <functional>
#include <memory>
#include <mutex>

// The shared state of the WhatsApp bridge: at most one bridge process, behind a mutex. The
// host creates it empty at start and stops whatever it holds when the event loop ends.
class BridgeState
{
public:
    BridgeState() = default;
    BridgeState(const BridgeState &) = delete;
    BridgeState &operator=(const BridgeState &) = delete;

    bool holdsBridge() const;
    // Puts a bridge in; a bridge already held is stopped first.
    void put(std::unique_ptr<BridgeHandle> bridge);
    // Takes the bridge out (null when none), leaving the state empty.
    std::unique_ptr<BridgeHandle> take();
    // Takes the bridge out and stops it; does nothing when the state is empty.
    void stop();
    // Runs `work` on the held slot under the lock (the bridge commands' look-and-act steps).
    void access(const std::function<void(std::unique_ptr<BridgeHandle> &slot)> &work);

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<BridgeHandle> m_bridge;
};
