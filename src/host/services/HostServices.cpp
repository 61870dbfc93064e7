/*
 * Tears the services down from newest to oldest and lists their names in registration order.
 */
#include "host/services/HostServices.h"

HostServices::~HostServices()
{
    while (!m_services.empty())
        m_services.pop_back();
}

QStringList HostServices::names() const
{
    QStringList names;
    for (const auto &service : m_services)
        names << QString::fromLatin1(service->name());
    return names;
}
