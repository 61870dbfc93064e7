/*
 * Turns a signal-driven stream into a blocking call by running a local event loop until the bytes
 * are written, a failure is recorded or time runs out. One single-shot timer serves both phases:
 * it limits the connect first, then restarts with the write limit on opening and on each sign of
 * progress.
 */
#include "host/btprint/StreamSender.h"

#include "host/btprint/RfcommStream.h"
#include "host/btprint/RfcommTexts.h"
#include "host/dispatch/CommandError.h"

#include <QEventLoop>
#include <QTimer>

#include <optional>

void StreamSender::send(RfcommStream &stream, quint64 address, const QByteArray &bytes, Timeouts timeouts)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool connected = false;
    qint64 written = 0;
    std::optional<QString> failure;

    const auto fail = [&](int code) {
        // The first failure wins; later signals do not replace its text.
        if (failure)
            return;
        failure = connected ? RfcommTexts::sendFailed(code) : RfcommTexts::connectFailed(code);
        loop.quit();
    };
    const auto finishedWriting = [&] {
        // Both conditions count: closing while the device still buffers data could lose the end of
        // the job.
        return written >= bytes.size() && stream.device().bytesToWrite() == 0;
    };

    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { fail(TimedOut); });
    QObject::connect(&stream, &RfcommStream::failed, &loop, [&] { fail(stream.errorCode()); });
    QObject::connect(&stream, &RfcommStream::opened, &loop, [&] {
        // Set before anything is written, so that failures from here on get the send text.
        connected = true;
        if (bytes.isEmpty()) {
            loop.quit();
            return;
        }
        QIODevice &device = stream.device();
        QObject::connect(&device, &QIODevice::bytesWritten, &loop, [&](qint64 count) {
            written += count;
            timer.start(timeouts.write);
            if (finishedWriting())
                loop.quit();
        });
        if (device.write(bytes) != bytes.size()) {
            fail(stream.errorCode());
            return;
        }
        timer.start(timeouts.write);
    });

    timer.start(timeouts.connect);
    stream.open(address);
    loop.exec();
    timer.stop();
    stream.close();
    // Thrown only after the loop has ended, because Qt does not support exceptions passing through
    // its signal delivery.
    if (failure)
        throw CommandError(*failure);
}
