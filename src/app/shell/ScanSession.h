#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What one scanned code came to, as the overlay lists it. Named apart from the till's
// ScanResult: both live in one program, and one name for two layouts breaks the build of
// any file that needs both (and the one-definition rule where they don't meet).
struct ScanVerdict
{
    bool ok = true;
    QString message;
};

// A handler's answer: nothing (ok, the code is the message), a text (ok, that message),
// or an explicit ok flag with a message (the code when empty).
struct ScanReply
{
    ScanReply() = default;
    ScanReply(const QString &text) : message(text), hasMessage(true) {}   // NOLINT: a text is ok
    ScanReply(bool okFlag, const QString &text) : ok(okFlag), message(text), hasMessage(true) {}

    std::optional<bool> ok;
    QString message;
    bool hasMessage = false;

    ScanVerdict resultFor(const QString &code) const;
};

// The decisions of the camera scanner, fed with decoded texts and empty frames (tests use
// fake frames and a fake time). Single mode takes the first code and is done. Continuous
// mode hands each new code to the handler once; a code held in view is read again only
// after it has left the view: 8 frames in a row without a code and 700 ms since it was
// last seen.
class ScanSession : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<ScanReply(const QString &code)>;

    static constexpr int FramesToForget = 8;
    static constexpr int MsToForget = 700;

    ScanSession(bool continuous, Handler handler = {}, QObject *parent = nullptr);

    void reset();
    void decoded(const QString &text, qint64 nowMs);
    void emptyFrame(qint64 nowMs);

    bool isContinuous() const { return m_continuous; }
    bool isReading() const { return m_reading; }
    bool isReady() const { return m_ready; }
    bool isDone() const { return m_done; }
    QString lastCode() const { return m_lastCode; }
    const QList<ScanVerdict> &results() const { return m_results; }
    int okCount() const { return m_okCount; }
    QString hint() const;

    // The text shown for a camera failure, chosen from the failure's message.
    static QString cameraErrorText(const QString &failure);

signals:
    // A code with no handler to take it (the `scan` event).
    void scanned(const QString &code);
    // Single mode: the code was taken, the overlay closes.
    void finished();
    void tone(bool ok);
    void vibrate(int ms);
    void changed();

private:
    bool m_continuous;
    Handler m_handler;
    bool m_reading = false;
    bool m_ready = true;
    bool m_done = false;
    QString m_lastCode;
    qint64 m_lastSeenMs = 0;
    int m_emptyFrames = 0;
    QList<ScanVerdict> m_results;
    int m_okCount = 0;
};
