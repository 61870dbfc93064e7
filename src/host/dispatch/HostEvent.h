#pragma once

#include <QJsonValue>
#include <QString>

// An event from the host to the application layer: its name and JSON payload.
struct HostEvent
{
    QString name;
    QJsonValue payload;
};
