#pragma once

#include "app/shell/ui/CameraBackend.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>

#include <memory>

// The camera side of the scanner: runs a camera (the chosen one, else the rear-facing
// one), shows its frames, and hands at most 12 frames a second, one at a time, to the
// decoder on a worker thread. It reports decoded texts and frames without a code. The camera
// itself is the camera plugin's (CameraBackend), loaded at the first start.
class CameraScanner : public QObject
{
    Q_OBJECT

public:
    static constexpr int FramesPerSecond = 12;

    explicit CameraScanner(QObject *parent = nullptr);
    ~CameraScanner() override;

    void start(const QByteArray &cameraId = {});
    void stop();
    bool isRunning() const { return m_running; }

    QList<CameraBackend::Camera> cameras() const { return m_cameras; }
    int cameraIndex() const { return m_index; }
    // The next camera in the list, wrapping round; restarts the camera.
    void switchCamera();
    bool torchSupported() const;
    bool setTorch(bool on);

signals:
    void started();
    void failed(const QString &message);
    void preview(const QImage &frame);
    void decoded(const QString &text);
    void emptyFrame();

private:
    void onFrame(const QImage &image);

    std::unique_ptr<CameraBackend> m_backend;
    bool m_running = false;
    QList<CameraBackend::Camera> m_cameras;
    int m_index = -1;
    QElapsedTimer m_sinceDecode;
    QFutureWatcher<QString> m_watcher;
};
