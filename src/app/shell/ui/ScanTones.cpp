/*
 * Computes a tone's samples in memory and plays them through the camera plugin's backend, which is
 * created on the first play and then kept. A failed lookup is remembered, so later scans do not
 * search for the plugin again.
 */
#include "app/shell/ui/ScanTones.h"

#include "app/shell/ui/CameraBackend.h"
#include "host/config/PluginLibrary.h"

#include <cmath>

ScanTones::ScanTones(QObject *parent) : QObject(parent) {}

// Defined here because deleting the backend needs its full type, which the header only declares.
ScanTones::~ScanTones() = default;

QByteArray ScanTones::squareWave(int frequencyHz, int durationMs, int sampleRate, double gain)
{
    // 80 ms at 22050 Hz gives 1764 samples, or 3528 bytes.
    const int samples = sampleRate * durationMs / 1000;
    QByteArray data(samples * int(sizeof(qint16)), Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(data.data());
    const auto level = qint16(std::lround(gain * 32767));
    for (int i = 0; i < samples; ++i) {
        // The position within the cycle, from 0 up to 1: the first half is high, the second low.
        const double phase = std::fmod(double(i) * frequencyHz / sampleRate, 1.0);
        out[i] = phase < 0.5 ? level : qint16(-level);
    }
    return data;
}

void ScanTones::play(bool ok)
{
    if (!m_output && !m_missing) {
        auto create = reinterpret_cast<CameraBackendFactory>(
            PluginLibrary::resolve(QStringLiteral("quvenda_camera"), kCameraBackendFactory));
        m_missing = !create;
        if (create)
            m_output.reset(create());
    }
    if (m_output)
        m_output->playTone(ok ? squareWave(1760, 80) : squareWave(320, 220), 22050);
}
