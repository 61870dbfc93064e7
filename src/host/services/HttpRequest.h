#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

// One request of the HTTP part.
struct HttpRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The request is aborted after this long (0: no limit of its own).
    int timeoutMs = 30000;
};
