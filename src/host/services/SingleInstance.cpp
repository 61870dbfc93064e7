#include "host/services/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/un.h>
#endif

namespace {

// A hand-over is a few hundred bytes; anything far larger is not ours.
constexpr qint64 MaxMessage = 64 * 1024;
constexpr int ClientTimeoutMs = 5000;
// How long a second start keeps trying to reach a copy that is still starting up.
constexpr int HandoverDeadlineMs = 5000;
const QByteArray Acknowledge = QByteArrayLiteral("ok\n");

#ifdef Q_OS_UNIX
// What a Unix socket's path may hold, its terminating zero left out.
constexpr qsizetype SocketPathMax = sizeof(sockaddr_un::sun_path) - 1;
#endif

// The socket inside the owner's own folder (0700): only the owner reaches it, with no
// access option to set. Where that path is too long for a socket, a name in the system's
// temporary folder, which the access option keeps to the owner.
QString socketInFolder(const QString &identifier, const QString &lockFolder)
{
#ifdef Q_OS_UNIX
    const QString path = QDir(lockFolder).absoluteFilePath(identifier + QStringLiteral(".socket"));
    if (QFile::encodeName(path).size() <= SocketPathMax)
        return path;
#else
    Q_UNUSED(identifier);
    Q_UNUSED(lockFolder);
#endif
    return {};
}

} // namespace

SingleInstance::SingleInstance(QString identifier, QString lockFolder, Handover onSecondInstance, QObject *parent)
    : QObject(parent), m_identifier(std::move(identifier)), m_folder(std::move(lockFolder)),
      m_onSecondInstance(std::move(onSecondInstance))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::serverName(const QString &identifier, const QString &lockFolder)
{
    const QString inFolder = socketInFolder(identifier, lockFolder);
    if (!inFolder.isEmpty())
        return inFolder;
    // The folder is per user (and per profile), so two users never share a socket.
    const QByteArray key = QCryptographicHash::hash(QDir(lockFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return identifier + QLatin1Char('-') + QString::fromLatin1(key.toHex().left(16));
}

QString SingleInstance::serverName() const
{
    return serverName(m_identifier, m_folder);
}

SingleInstance::Outcome SingleInstance::start(const QStringList &arguments, const QString &workingDir)
{
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("cannot create the folder %1").arg(m_folder);
        return Outcome::Failed;
    }
    m_lock = std::make_unique<InstanceLock>(QDir(m_folder).filePath(m_identifier + QStringLiteral(".lock")));

    const QByteArray message =
        QJsonDocument(QJsonObject{{QStringLiteral("args"), QJsonArray::fromStringList(arguments)},
                                  {QStringLiteral("cwd"), workingDir}})
            .toJson(QJsonDocument::Compact) +
        '\n';

    const QDeadlineTimer deadline(HandoverDeadlineMs);
    while (true) {
        switch (m_lock->tryLock()) {
        case InstanceLock::Result::Taken:
            return Outcome::Primary;
        case InstanceLock::Result::Failed:
            m_error = m_lock->error();
            return Outcome::Failed;
        case InstanceLock::Result::HeldElsewhere:
            break;
        }
        if (handOver(message))
            return Outcome::HandedOver;
        // The running copy may hold the lock without listening yet (it is starting).
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("another copy is running but did not answer");
            return Outcome::Failed;
        }
        QThread::msleep(50);
    }
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    m_server = new QLocalServer(this);
    const QString name = serverName();
    // Setting the access option binds in a fresh temporary folder and moves the socket into
    // place, a millisecond more; a socket in the owner's folder (a path) needs none of it.
    if (QDir::isRelativePath(name))
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket of this name is a leftover of a crashed copy.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        m_error = QStringLiteral("cannot listen for other starts: %1").arg(m_server->errorString());
        delete std::exchange(m_server, nullptr);
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::handOver(const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(500))
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(2000))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(2000))
            return false;
        answer += socket.readAll();
    }
    return answer.startsWith(Acknowledge);
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        // A client that never finishes its message is dropped.
        QTimer::singleShot(ClientTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::receive(QLocalSocket *socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() > MaxMessage)
            socket->abort();
        else
            socket->setProperty("buffer", buffer);
        return;
    }
    const QJsonObject message = QJsonDocument::fromJson(buffer.left(end)).object();
    socket->setProperty("buffer", QByteArray());
    socket->write(Acknowledge);
    socket->flush();
    socket->disconnectFromServer();

    QStringList arguments;
    for (const QJsonValue &argument : message.value(QStringLiteral("args")).toArray())
        arguments << argument.toString();
    if (m_onSecondInstance)
        m_onSecondInstance(arguments, message.value(QStringLiteral("cwd")).toString());
}
