/*
 * Collects key texts in a buffer and hands them back as one code when Enter follows soon enough; a
 * longer pause drops what was collected.
 */
#include "app/shell/KeystrokeBuffer.h"

#include <QElapsedTimer>

KeystrokeBuffer::KeystrokeBuffer(std::function<qint64()> nowMs)
    : m_now(std::move(nowMs))
{
    if (!m_now) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_now = [timer] { return timer->elapsed(); };
    }
}

QChar KeystrokeBuffer::asciiDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(u'0' + (u - 0x0660));
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(u'0' + (u - 0x06F0));
    return c;
}

std::optional<QString> KeystrokeBuffer::key(const QString &text, quint64 eventMs)
{
    const qint64 now = m_now();
    // Event stamps are compared when both keys carry one and time did not run backwards, because
    // the unsigned subtraction below would wrap otherwise.
    const bool stamped = eventMs != 0 && m_lastEvent != 0 && eventMs >= m_lastEvent;
    const qint64 gap = stamped ? qint64(eventMs - m_lastEvent) : now - m_last;
    // The pause is judged before Enter is handled, so an Enter 61 ms after the last character
    // finds an empty buffer and yields nothing.
    if (m_started && gap > MAX_GAP_MS)
        m_buffer.clear();
    m_last = now;
    m_lastEvent = eventMs;
    m_started = true;
    if (text == QLatin1String("\r") || text == QLatin1String("\n") || text == QLatin1String("Enter")) {
        const QString code = m_buffer;
        m_buffer.clear();
        if (code.size() >= MIN_CODE_LENGTH)
            return code;
        return std::nullopt;
    }
    if (text.size() == 1)
        m_buffer.append(asciiDigit(text.at(0)));
    return std::nullopt;
}

bool KeystrokeBuffer::scanInProgress() const
{
    return !m_buffer.isEmpty() && m_now() - m_last <= MAX_GAP_MS;
}
