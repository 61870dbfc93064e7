#pragma once

#include <QString>

#include <functional>
#include <optional>

// Tells a keyboard-wedge scanner from typing: a code counts only when its characters and
// the Enter come at most 60 ms apart, and it has at least 3 characters. Digits typed under
// an Arabic layout (Arabic-Indic and Eastern Arabic-Indic) are read as ASCII digits.
class KeystrokeBuffer
{
public:
    static constexpr qint64 MAX_GAP_MS = 60;
    static constexpr int MIN_CODE_LENGTH = 3;

    // `nowMs`: the clock, injectable; the steady clock when empty.
    explicit KeystrokeBuffer(std::function<qint64()> nowMs = {});

    // One key press with its text ("\n"/"\r" for Enter, handled by enter()). Returns the
    // finished code when this key was an Enter that ended one. `eventMs`: the key event's
    // own time stamp (QKeyEvent::timestamp()); the gap is measured on it, so a till busy for
    // a moment never cuts a code the scanner typed at its speed. 0 (a synthesised event has
    // none) measures on the clock, as does a key whose predecessor had none.
    std::optional<QString> key(const QString &text, quint64 eventMs = 0);
    std::optional<QString> enter(quint64 eventMs = 0) { return key(QStringLiteral("\r"), eventMs); }

    const QString &buffer() const { return m_buffer; }
    // A scan is under way: the buffer holds something and the last key is at most 60 ms old.
    bool scanInProgress() const;
    void clear() { m_buffer.clear(); }

    static QChar asciiDigit(QChar c);

private:
    std::function<qint64()> m_now;
    QString m_buffer;
    qint64 m_last = 0;
    quint64 m_lastEvent = 0;
    bool m_started = false;
};
