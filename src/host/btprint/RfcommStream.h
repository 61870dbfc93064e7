#pragma once

#include <QIODevice>
#include <QObject>

// One connection attempt to a device's serial port, driven by StreamSender on the thread that
// created it. A platform socket (or, in tests, a loopback peer) behind a small surface.
class RfcommStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts connecting; emits opened() or failed() later, never from inside open().
    virtual void open(quint64 address) = 0;
    // The open connection to write to (valid after opened()).
    virtual QIODevice &device() = 0;
    // The platform's code of the last failure.
    virtual int errorCode() const = 0;
    virtual void close() = 0;

signals:
    void opened();
    void failed();
};
