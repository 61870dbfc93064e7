#include "app/shell/ui/CameraScanner.h"

#include "app/shell/ui/BarcodeDecoder.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent>

CameraScanner::CameraScanner(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<QString>::finished, this, [this] {
        if (!m_camera)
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
    m_watcher.waitForFinished();
}

void CameraScanner::start(const QByteArray &cameraId)
{
    stop();
    m_cameras = QMediaDevices::videoInputs();
    if (m_cameras.isEmpty()) {
        emit failed(QStringLiteral("DevicesNotFound: no camera"));
        return;
    }
    m_index = -1;
    for (int i = 0; i < m_cameras.size(); ++i) {
        if (!cameraId.isEmpty() ? m_cameras.at(i).id() == cameraId : m_cameras.at(i).position() == QCameraDevice::BackFace) {
            m_index = i;
            break;
        }
    }
    if (m_index < 0) {
        const QCameraDevice fallback = QMediaDevices::defaultVideoInput();
        m_index = qMax(0, int(m_cameras.indexOf(fallback)));
    }
    m_camera = new QCamera(m_cameras.at(m_index), this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraScanner::onFrame);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &message) {
        const QString text = message;
        stop();
        emit failed(text);
    });
    connect(m_camera, &QCamera::activeChanged, this, [this](bool active) {
        if (active)
            emit started();
    });
    m_sinceDecode.invalidate();
    m_camera->start();
}

void CameraScanner::stop()
{
    if (m_camera) {
        m_camera->disconnect(this);
        m_camera->stop();
    }
    if (m_sink)
        m_sink->disconnect(this);
    delete m_session;
    delete m_camera;
    delete m_sink;
    m_session = nullptr;
    m_camera = nullptr;
    m_sink = nullptr;
}

void CameraScanner::switchCamera()
{
    if (m_cameras.size() < 2)
        return;
    const int next = (m_index + 1) % int(m_cameras.size());
    const QByteArray id = m_cameras.at(next).id();
    start(id);
}

bool CameraScanner::torchSupported() const
{
    return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

bool CameraScanner::setTorch(bool on)
{
    if (!torchSupported())
        return false;
    m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    return m_camera->torchMode() == (on ? QCamera::TorchOn : QCamera::TorchOff);
}

void CameraScanner::onFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    const QImage image = frame.toImage();
    emit preview(image);
    if (m_watcher.isRunning())
        return;
    if (m_sinceDecode.isValid() && m_sinceDecode.elapsed() < 1000 / FramesPerSecond)
        return;
    m_sinceDecode.restart();
    const QImage box = image.copy(BarcodeDecoder::scanBox(image.size()));
    m_watcher.setFuture(QtConcurrent::run([box] { return BarcodeDecoder::decode(box); }));
}
