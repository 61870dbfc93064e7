#pragma once

// The running WhatsApp bridge process as BridgeState holds it.
class BridgeHandle
{
public:
    virtual ~BridgeHandle() = default;
    // Closes the bridge's input, waits for it to end (bounded) and kills it if it does not.
    virtual void stop() = 0;
};
