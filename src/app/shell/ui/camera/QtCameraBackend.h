#pragma once

#include "app/shell/ui/CameraBackend.h"

#include <QCameraDevice>
#include <QObject>

class QAudioSink;
class QBuffer;
class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// The camera plugin's backend: Qt Multimedia's camera, capture session and video sink, and
// an audio sink for the scanner's tones.
class QtCameraBackend : public QObject, public CameraBackend
{
    Q_OBJECT

public:
    QtCameraBackend();
    ~QtCameraBackend() override;

    QList<Camera> cameras() override;
    void start(const QByteArray &id, Handlers handlers) override;
    void stop() override;
    bool torchSupported() const override;
    bool setTorch(bool on) override;
    void playTone(const QByteArray &samples, int sampleRate) override;

private:
    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
    Handlers m_handlers;
    QAudioSink *m_audio = nullptr;
    QBuffer *m_tone = nullptr;
};
