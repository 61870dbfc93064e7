#pragma once

// One built-in part of the host, registered at start in a fixed order.
class HostService
{
public:
    virtual ~HostService() = default;
    virtual const char *name() const = 0;
};
