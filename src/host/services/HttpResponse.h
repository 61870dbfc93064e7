#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// The outcome of one request: a status with headers and body, or an error text when no
// response came (refused URL, network failure, time-out).
struct HttpResponse
{
    int status = 0;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString error;

    bool ok() const { return error.isEmpty(); }
};
