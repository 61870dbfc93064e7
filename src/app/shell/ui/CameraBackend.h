#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

// The camera and the speaker as the scanner uses them. Qt Multimedia lives behind this in the
// camera plugin (ui/camera/), so its libraries are loaded when a scanner first opens, not
// when the program starts. Header-only: the plugin and the program share nothing but this.
class CameraBackend
{
public:
    struct Camera
    {
        QByteArray id;
        bool backFacing = false;
        bool isDefault = false;
    };

    struct Handlers
    {
        std::function<void()> started;
        std::function<void(const QString &)> failed;
        // Every frame of the running camera, on the thread that started it.
        std::function<void(const QImage &)> frame;
    };

    virtual ~CameraBackend() = default;

    virtual QList<Camera> cameras() = 0;
    // Starts the camera `id` (stopping one already running); the handlers report the rest.
    virtual void start(const QByteArray &id, Handlers handlers) = 0;
    virtual void stop() = 0;
    virtual bool torchSupported() const = 0;
    virtual bool setTorch(bool on) = 0;
    // Plays 16-bit mono samples on the default output; nothing without a usable one.
    virtual void playTone(const QByteArray &samples, int sampleRate) = 0;
};

// What the plugin exports, under the name below.
using CameraBackendFactory = CameraBackend *(*)();
inline constexpr const char *kCameraBackendFactory = "quvenda_create_camera_backend";
