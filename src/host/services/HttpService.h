#pragma once

#include "host/services/HostService.h"
#include "host/services/HttpRequest.h"
#include "host/services/HttpResponse.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class PersistentCookieJar;

// The HTTP part: requests to the hosts the configuration allows, over one network manager
// with a persistent cookie jar. A URL (or a redirect) to any other host is refused before
// anything is sent.
class HttpService : public QObject, public HostService
{
    Q_OBJECT
public:
    using UrlFilter = std::function<bool(const QUrl &url)>;

    // `allow` decides which URLs may be reached (the configuration's hosts in the program).
    HttpService(QString cookieFile, UrlFilter allow, QObject *parent = nullptr);
    ~HttpService() override;
    const char *name() const override { return "http"; }

    // Callable from any thread; the request runs on this object's thread and the future
    // finishes there, exactly once.
    QFuture<HttpResponse> fetch(const HttpRequest &request);

    static QString refusal(const QUrl &url);

private:
    // Made on first use, so start-up pays nothing for it.
    QNetworkAccessManager &manager();
    void send(const HttpRequest &request, const std::shared_ptr<QPromise<HttpResponse>> &promise);

    QString m_cookieFile;
    UrlFilter m_allow;
    QNetworkAccessManager *m_manager = nullptr;
};
