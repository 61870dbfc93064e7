#pragma once

#include "host/platform/InstanceLock.h"
#include "host/services/HostService.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// Makes the program a single instance per user profile. The first start takes a lock file
// in the given folder and listens on a local socket named from the application identifier
// and that folder; a later start hands its arguments and working folder over that socket
// and ends. A crashed process leaves no lock behind (the system drops it), and a socket
// left behind is replaced by the new owner of the lock.
class SingleInstance : public QObject, public HostService
{
    Q_OBJECT
public:
    using Handover = std::function<void(const QStringList &arguments, const QString &workingDir)>;

    enum class Outcome {
        Primary,    // this process is the running copy
        HandedOver, // another copy runs and has the hand-over
        Failed,     // another copy holds the lock but could not be reached
    };

    SingleInstance(QString identifier, QString lockFolder, Handover onSecondInstance, QObject *parent = nullptr);
    ~SingleInstance() override;
    const char *name() const override { return "single-instance"; }

    // Takes the lock, or hands the arguments over to the copy that holds it. The running copy
    // receives hand-overs once listen() is called: a second start until then keeps trying.
    Outcome start(const QStringList &arguments, const QString &workingDir);
    // For the running copy: listens for the hand-overs of later starts; false when it cannot.
    bool listen();
    // Why start() or listen() failed, for the one line on standard error.
    QString error() const { return m_error; }

    QString serverName() const;
    static QString serverName(const QString &identifier, const QString &lockFolder);

private:
    bool handOver(const QByteArray &message);
    void accept();
    void receive(QLocalSocket *socket);

    QString m_identifier;
    QString m_folder;
    Handover m_onSecondInstance;
    std::unique_ptr<InstanceLock> m_lock;
    QLocalServer *m_server = nullptr;
    QString m_error;
};
