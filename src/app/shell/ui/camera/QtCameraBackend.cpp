/*
 * Drives one camera at a time through Qt Multimedia and plays short tones beside it. start() tears
 * down the previous run, wires camera, session and video sink together, and turns their signals
 * into calls on the stored handlers. stop() undoes all of that, also after a camera error. The
 * tone's sink and buffer live apart from the camera, so stopping the camera leaves a tone playing.
 */
#include "app/shell/ui/camera/QtCameraBackend.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

QtCameraBackend::QtCameraBackend() = default;

QtCameraBackend::~QtCameraBackend()
{
    // stop() leaves the audio alone, so the sink is halted here, before QObject deletes the
    // children and takes away the buffer it reads from.
    stop();
    if (m_audio)
        m_audio->stop();
}

QList<CameraBackend::Camera> QtCameraBackend::cameras()
{
    const QCameraDevice fallback = QMediaDevices::defaultVideoInput();
    QList<Camera> list;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        list.append(Camera{device.id(), device.position() == QCameraDevice::BackFace, device == fallback});
    return list;
}

void QtCameraBackend::start(const QByteArray &id, Handlers handlers)
{
    stop();
    // Stays a null device when no connected camera has this id.
    QCameraDevice chosen;
    for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
        if (device.id() == id)
            chosen = device;
    }
    m_handlers = std::move(handlers);
    m_camera = new QCamera(chosen, this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        // Handlers may be left empty, so each is tested before its call.
        if (frame.isValid() && m_handlers.frame)
            m_handlers.frame(frame.toImage());
    });
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &message) {
        // Copied first because stop() clears m_handlers; the copy still reports the error once the
        // camera is torn down.
        const auto failed = m_handlers.failed;
        stop();
        if (failed)
            failed(message);
    });
    connect(m_camera, &QCamera::activeChanged, this, [this](bool active) {
        if (active && m_handlers.started)
            m_handlers.started();
    });
    m_camera->start();
}

void QtCameraBackend::stop()
{
    if (m_camera) {
        // Disconnecting before stopping keeps the shutdown itself from reaching the handlers.
        m_camera->disconnect(this);
        m_camera->stop();
    }
    if (m_sink)
        m_sink->disconnect(this);
    // The session goes before the camera and the sink it refers to. Null pointers are fine here,
    // so stop() may run twice or before any start().
    delete m_session;
    delete m_camera;
    delete m_sink;
    m_session = nullptr;
    m_camera = nullptr;
    m_sink = nullptr;
    m_handlers = {};
}

bool QtCameraBackend::torchSupported() const
{
    return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

bool QtCameraBackend::setTorch(bool on)
{
    if (!torchSupported())
        return false;
    m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    // Reads the mode back, so the result tells whether the camera took it, not just that it was
    // asked.
    return m_camera->torchMode() == (on ? QCamera::TorchOn : QCamera::TorchOff);
}

void QtCameraBackend::playTone(const QByteArray &samples, int sampleRate)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    // The bytes in `samples` are played as they are, so they must be 16-bit mono at `sampleRate`;
    // a device without that format stays silent.
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;
    if (m_audio)
        m_audio->stop();
    // The old sink goes before the buffer it was reading. Both are members because playback goes
    // on after this method returns.
    delete m_audio;
    delete m_tone;
    m_tone = new QBuffer(this);
    m_tone->setData(samples);
    m_tone->open(QIODevice::ReadOnly);
    m_audio = new QAudioSink(device, format, this);
    m_audio->start(m_tone);
}

extern "C" Q_DECL_EXPORT CameraBackend *quvenda_create_camera_backend()
{
    // Created without a parent, and no pointer is kept here. C linkage keeps the exported name
    // unmangled, so it can be looked up by that name at run time.
    return new QtCameraBackend;
}
