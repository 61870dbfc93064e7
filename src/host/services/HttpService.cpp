/*
 * Runs HTTP requests and delivers each outcome through a future. fetch() creates the promise and
 * passes it to send() on this object's thread, where the manager is also made and used. send()
 * answers a refused URL at once; otherwise two handlers on the reply share the target of a refused
 * redirect, and the one for the end of the reply fills the response.
 */
#include "host/services/HttpService.h"

#include "host/services/PersistentCookieJar.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>

namespace {

void finish(QPromise<HttpResponse> &promise, const HttpResponse &response)
{
    promise.addResult(response);
    promise.finish();
}

} // namespace

HttpService::HttpService(QString cookieFile, UrlFilter allow, QObject *parent)
    : QObject(parent), m_cookieFile(std::move(cookieFile)), m_allow(std::move(allow))
{
}

HttpService::~HttpService() = default;

QString HttpService::refusal(const QUrl &url)
{
    // The user name and password are left out, as this text ends up in the response's error.
    return QStringLiteral("URL not allowed: %1").arg(url.toString(QUrl::RemoveUserInfo));
}

QNetworkAccessManager &HttpService::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        m_manager->setCookieJar(new PersistentCookieJar(m_cookieFile, m_manager));
        // Every redirect is checked against the allowed hosts before it is followed.
        m_manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    return *m_manager;
}

QFuture<HttpResponse> HttpService::fetch(const HttpRequest &request)
{
    auto promise = std::make_shared<QPromise<HttpResponse>>();
    QFuture<HttpResponse> future = promise->future();
    promise->start();
    // On this object's thread send() runs before fetch() returns; from another thread it is queued
    // and needs an event loop here. The request is captured by value because the caller's may be
    // gone by then.
    QMetaObject::invokeMethod(this, [this, request, promise] { send(request, promise); }, Qt::AutoConnection);
    return future;
}

void HttpService::send(const HttpRequest &request, const std::shared_ptr<QPromise<HttpResponse>> &promise)
{
    // Without a filter every URL is refused.
    if (!m_allow || !m_allow(request.url)) {
        HttpResponse refused;
        refused.url = request.url;
        refused.error = refusal(request.url);
        finish(*promise, refused);
        return;
    }
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (request.timeoutMs > 0)
        networkRequest.setTransferTimeout(request.timeoutMs);

    QNetworkReply *reply = manager().sendCustomRequest(networkRequest, request.method, request.body);
    auto refusedRedirect = std::make_shared<QUrl>();
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, refusedRedirect](const QUrl &target) {
        if (m_allow(target)) {
            emit reply->redirectAllowed();
        } else {
            *refusedRedirect = target;
            // Aborting emits finished(), whose handler reads the target, so it has to be stored
            // first.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, promise, refusedRedirect] {
        reply->deleteLater();
        HttpResponse response;
        response.url = reply->url();
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.headers = reply->rawHeaderPairs();
        // The refused redirect is tested first, because the abort sets an error of its own. A 404
        // also counts as an error for the reply, but its status is not 0, so it keeps its body and
        // ok() is true.
        if (!refusedRedirect->isEmpty())
            response.error = refusal(*refusedRedirect);
        else if (reply->error() != QNetworkReply::NoError && response.status == 0)
            response.error = reply->errorString();
        else
            response.body = reply->readAll();
        finish(*promise, response);
    });
}
