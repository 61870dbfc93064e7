#pragma once

#include <QObject>

#include <memory>

class CameraBackend;

// The scanner's audio feedback: a square wave at gain 0.05, 1760 Hz for 80 ms on success
// and 320 Hz for 220 ms on failure. Silently does nothing without an audio output (or without
// the camera plugin, which plays them).
class ScanTones : public QObject
{
    Q_OBJECT

public:
    explicit ScanTones(QObject *parent = nullptr);
    ~ScanTones() override;

    void play(bool ok);
    // The 16-bit mono samples of a tone (tests check the wave without a device).
    static QByteArray squareWave(int frequencyHz, int durationMs, int sampleRate = 22050, double gain = 0.05);

private:
    std::unique_ptr<CameraBackend> m_output;
    bool m_missing = false;
};
