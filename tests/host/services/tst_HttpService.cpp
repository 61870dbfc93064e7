/*
 * Checks the HTTP service against a small server on the loopback interface: which URLs it fetches,
 * what it does with redirects, and how cookies last from one start to the next. The service gets a
 * cookie file and a function that decides whether a URL is allowed. The server answers by path and
 * records what it received, so a test can check both the response and what was really sent. Server
 * and service share the test's thread, so waiting must keep the event loop running.
 */
#include "host/config/AppConfig.h"
#include "host/services/HttpService.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A loopback HTTP server with fixed answers by path; it records every request it receives.
class LoopbackServer : public QObject
{
public:
    LoopbackServer()
    {
        // No port is given, so the system picks a free one; url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left. Each socket is the context of its own connections, which end with it, and
            // is deleted once control is back in the event loop.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    QList<QByteArray> requests;

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in pieces. What has come so far is kept as a property of its socket
        // until the blank line that ends the headers is there; then the request is recorded once,
        // in full.
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        if (!request.contains("\r\n\r\n")) {
            socket->setProperty("request", request);
            return;
        }
        socket->setProperty("request", QByteArray());
        requests << request;
        // "GET /json HTTP/1.1" split at spaces has the path at index 1; value() gives an empty
        // array if there is none.
        const QByteArray path = request.split(' ').value(1);
        QByteArray head = "HTTP/1.1 200 OK\r\n";
        QByteArray body = "hello";
        // The first cookie has a lifetime and the second has none, which makes it a session
        // cookie. The cookie test relies on that difference.
        if (path == "/login") {
            head += "Set-Cookie: token=abc123; Max-Age=3600; Path=/\r\n"
                    "Set-Cookie: session=temporary; Path=/\r\n";
        } else if (path == "/away") {
            // Replaces the status line instead of adding to it, and points to a host that
            // loopbackOnly() does not allow.
            head = "HTTP/1.1 302 Found\r\nLocation: http://example.com/stolen\r\n";
            body.clear();
        } else if (path == "/json") {
            head += "Content-Type: application/json\r\n";
            body = R"({"latitude":24.7,"longitude":46.7})";
        }
        // The length is counted from the body, 5 for "hello", so the client knows where the answer
        // ends. Closing afterwards still sends what was written first.
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

// Waits up to 10 seconds with the event loop running. The lambda takes the plain return of the
// macro, which this function could not use because it has a result; after a timeout an empty
// response is returned.
HttpResponse waitFor(QFuture<HttpResponse> future)
{
    [&] { QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 10000); }();
    return future.isFinished() ? future.result() : HttpResponse{};
}

// Compares the host alone, since the server's port differs from run to run.
bool loopbackOnly(const QUrl &url)
{
    return url.host() == QLatin1String("127.0.0.1");
}

} // namespace

class tst_HttpService : public QObject
{
    Q_OBJECT

private slots:
    void refusesHostsOutsideTheConfiguration();
    void fetchesAllowedUrl();
    void refusesRedirectToAnotherHost();
    void cookieJarPersistsInItsFile();
};

void tst_HttpService::refusesHostsOutsideTheConfiguration()
{
    LoopbackServer server;
    QTemporaryDir temp;
    // Uses the rule of the program's own configuration, under which even the loopback server is
    // refused. That server is the one place where a request sent by mistake would be seen.
    HttpService http(temp.filePath(".cookies"), [](const QUrl &url) { return AppConfig::get().allowsHttpUrl(url); });
    for (const QUrl &url : {server.url("/json"), QUrl("https://example.com/"), QUrl("file:///etc/passwd")}) {
        const HttpResponse response = waitFor(http.fetch({"GET", url, {}, {}, 5000}));
        QCOMPARE(response.error, HttpService::refusal(url));
        QCOMPARE(response.status, 0);
    }
    // Gives a connection made by mistake time to reach the server through the event loop; checked
    // at once, the list could be empty just because nothing had been delivered yet.
    QTest::qWait(50);
    QVERIFY2(server.requests.isEmpty(), "a refused URL must not be requested");
}

void tst_HttpService::fetchesAllowedUrl()
{
    LoopbackServer server;
    QTemporaryDir temp;
    HttpService http(temp.filePath(".cookies"), loopbackOnly);
    HttpRequest request;
    request.url = server.url("/json");
    request.headers = {{"Accept", "application/json"}};
    const HttpResponse response = waitFor(http.fetch(request));
    QVERIFY2(response.ok(), qPrintable(response.error));
    QCOMPARE(response.status, 200);
    QCOMPARE(response.body, QByteArray(R"({"latitude":24.7,"longitude":46.7})"));
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(server.requests.first().contains("Accept: application/json"));
}

void tst_HttpService::refusesRedirectToAnotherHost()
{
    LoopbackServer server;
    QTemporaryDir temp;
    HttpService http(temp.filePath(".cookies"), loopbackOnly);
    // The first address is allowed, so the refusal has to come from checking the redirect's target
    // as well. The error names that target, not the address asked for.
    const HttpResponse response = waitFor(http.fetch({"GET", server.url("/away"), {}, {}, 5000}));
    QCOMPARE(response.error, QString("URL not allowed: http://example.com/stolen"));
    QVERIFY(response.body.isEmpty());
}

void tst_HttpService::cookieJarPersistsInItsFile()
{
    LoopbackServer server;
    QTemporaryDir temp;
    // The folder `data` does not exist yet, so the service has to create it before the jar can be
    // written.
    const QString jar = temp.filePath("data/.cookies");
    {
        // The service ends with this block, as at a program's exit, so the file is read after its
        // destructor has run.
        HttpService http(jar, loopbackOnly);
        QVERIFY(waitFor(http.fetch({"GET", server.url("/login"), {}, {}, 5000})).ok());
    }
    QFile file(jar);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    QVERIFY(stored.contains("token=abc123"));
    QVERIFY2(!stored.contains("session=temporary"), "session cookies are not kept on disk");
    // Neither the group nor others may read the file, because it holds login tokens: both bits
    // must be off.
    QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    // A new start sends the kept cookie with its next request.
    HttpService again(jar, loopbackOnly);
    QVERIFY(waitFor(again.fetch({"GET", server.url("/json"), {}, {}, 5000})).ok());
    // The login and this fetch: the second request is the one whose headers are checked below.
    QCOMPARE(server.requests.size(), 2);
    QVERIFY(server.requests.last().contains("Cookie: token=abc123"));
    QVERIFY(!server.requests.last().contains("session=temporary"));
}

QTEST_MAIN(tst_HttpService)
#include "tst_HttpService.moc"
