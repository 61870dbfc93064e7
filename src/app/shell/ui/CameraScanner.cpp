/*
 * Turns camera frames into decoded texts. A start loads the backend once, picks a camera and hands
 * the backend its handlers; frames then pass through onFrame, which shows them and sends some to a
 * worker thread, and the future watcher brings each result back as a signal. m_running ties the
 * two ends together: it is set before the backend starts and cleared before it stops.
 */
#include "app/shell/ui/CameraScanner.h"

#include "app/shell/ui/BarcodeDecoder.h"
#include "host/config/PluginLibrary.h"

#include <QtConcurrent>

CameraScanner::CameraScanner(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<QString>::finished, this, [this] {
        // A decode that finishes while the scanner is stopped is dropped, so no text arrives after
        // stop().
        if (!m_running)
            return;
        const QString text = m_watcher.result();
        if (text.trimmed().isEmpty())
            emit emptyFrame();
        else
            emit decoded(text);
    });
}

CameraScanner::~CameraScanner()
{
    stop();
    // Stopping first ends the supply of frames; the wait then lets a decode already on the worker
    // finish before the members go.
    m_watcher.waitForFinished();
}

void CameraScanner::start(const QByteArray &cameraId)
{
    stop();
    // The backend is kept between starts. When its factory cannot be resolved the pointer stays
    // null, so the next start tries again.
    if (!m_backend) {
        auto create = reinterpret_cast<CameraBackendFactory>(
            PluginLibrary::resolve(QStringLiteral("quvenda_camera"), kCameraBackendFactory));
        if (!create) {
            emit failed(QStringLiteral("DevicesNotFound: ") + PluginLibrary::lastError());
            return;
        }
        m_backend.reset(create());
    }
    m_cameras = m_backend->cameras();
    if (m_cameras.isEmpty()) {
        emit failed(QStringLiteral("DevicesNotFound: no camera"));
        return;
    }
    m_index = -1;
    for (int i = 0; i < m_cameras.size(); ++i) {
        // A given id must match exactly; without one the first rear camera wins. With a default
        // front camera at 0 and a rear one at 1, an empty id picks 1, while an unknown id matches
        // nothing and falls to the default, 0.
        if (!cameraId.isEmpty() ? m_cameras.at(i).id == cameraId : m_cameras.at(i).backFacing) {
            m_index = i;
            break;
        }
    }
    if (m_index < 0) {
        m_index = 0;
        for (int i = 0; i < m_cameras.size(); ++i) {
            if (m_cameras.at(i).isDefault)
                m_index = i;
        }
    }
    CameraBackend::Handlers handlers;
    handlers.started = [this] { emit started(); };
    handlers.failed = [this](const QString &message) {
        // The text is copied before stop(), so it does not depend on the backend's string
        // outliving the stop. Listeners of failed() then find the scanner already stopped.
        const QString text = message;
        stop();
        emit failed(text);
    };
    handlers.frame = [this](const QImage &image) { onFrame(image); };
    // An invalid timer lets the first frame through to the decoder without a wait.
    m_sinceDecode.invalidate();
    // Set before the backend starts: a failure reported from inside its start() clears the flag,
    // and setting it afterwards would undo that.
    m_running = true;
    m_backend->start(m_cameras.at(m_index).id, std::move(handlers));
}

void CameraScanner::stop()
{
    m_running = false;
    if (m_backend)
        m_backend->stop();
}

void CameraScanner::switchCamera()
{
    if (m_cameras.size() < 2)
        return;
    const int next = (m_index + 1) % int(m_cameras.size());
    // The id is copied because start() replaces m_cameras, which would leave a reference into the
    // old list dangling.
    const QByteArray id = m_cameras.at(next).id;
    start(id);
}

bool CameraScanner::torchSupported() const
{
    return m_running && m_backend && m_backend->torchSupported();
}

bool CameraScanner::setTorch(bool on)
{
    if (!torchSupported())
        return false;
    return m_backend->setTorch(on);
}

void CameraScanner::onFrame(const QImage &image)
{
    emit preview(image);
    // Frames that come during a decode are dropped, not queued, so results do not lag behind the
    // picture.
    if (m_watcher.isRunning())
        return;
    // 1000 / 12 is 83 ms in whole numbers. With frames 33 ms apart, those at 33 and 66 ms are
    // skipped and the one at 99 ms is decoded.
    if (m_sinceDecode.isValid() && m_sinceDecode.elapsed() < 1000 / FramesPerSecond)
        return;
    m_sinceDecode.restart();
    // The crop is a deep copy, so the worker reads pixels of its own.
    const QImage box = image.copy(BarcodeDecoder::scanBox(image.size()));
    m_watcher.setFuture(QtConcurrent::run([box] { return BarcodeDecoder::decode(box); }));
}
