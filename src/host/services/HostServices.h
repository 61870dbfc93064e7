/*
 * Owns the services and looks them up by type; the order of the add() calls decides which match
 * find() returns first and the order of destruction.
 */
#pragma once

#include "host/services/HostService.h"

#include <QStringList>

#include <memory>
#include <vector>

// The host's built-in parts in the order they were registered; destroyed in reverse order.
class HostServices
{
public:
    HostServices() = default;
    ~HostServices();
    HostServices(const HostServices &) = delete;
    HostServices &operator=(const HostServices &) = delete;

    template <class T> T &add(std::unique_ptr<T> service)
    {
        // Taken before the move empties `service`; it stays valid when the vector grows, since
        // only the pointers move.
        T &added = *service;
        m_services.push_back(std::move(service));
        return added;
    }

    template <class T> T *find() const
    {
        for (const auto &service : m_services) {
            if (auto *match = dynamic_cast<T *>(service.get()))
                return match;
        }
        return nullptr;
    }

    QStringList names() const;

private:
    std::vector<std::unique_ptr<HostService>> m_services;
};
