#include "app/shell/ui/ScanTones.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <cmath>

ScanTones::ScanTones(QObject *parent) : QObject(parent) {}

ScanTones::~ScanTones()
{
    if (m_sink)
        m_sink->stop();
}

QByteArray ScanTones::squareWave(int frequencyHz, int durationMs, int sampleRate, double gain)
{
    const int samples = sampleRate * durationMs / 1000;
    QByteArray data(samples * int(sizeof(qint16)), Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(data.data());
    const auto level = qint16(std::lround(gain * 32767));
    for (int i = 0; i < samples; ++i) {
        const double phase = std::fmod(double(i) * frequencyHz / sampleRate, 1.0);
        out[i] = phase < 0.5 ? level : qint16(-level);
    }
    return data;
}

void ScanTones::play(bool ok)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;
    if (m_sink)
        m_sink->stop();
    delete m_sink;
    delete m_buffer;
    m_buffer = new QBuffer(this);
    m_buffer->setData(ok ? squareWave(1760, 80) : squareWave(320, 220));
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(device, format, this);
    m_sink->start(m_buffer);
}
