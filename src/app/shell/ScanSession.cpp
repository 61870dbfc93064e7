/*
 * Decides what the scanner does with each decoded text or empty frame and reports it through
 * signals. In single mode decoded takes one code and finishes; in continuous mode it runs the
 * handler, lists the verdict and remembers the code, which emptyFrame later forgets so that it can
 * be read again. Both methods get the time from the caller and must be fed from the same
 * millisecond clock.
 */
#include "app/shell/ScanSession.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"

// An unset flag counts as success, and an empty message falls back to the code itself.
ScanVerdict ScanReply::resultFor(const QString &code) const
{
    ScanVerdict result;
    result.ok = ok.value_or(true);
    result.message = hasMessage && !message.isEmpty() ? message : code;
    return result;
}

ScanSession::ScanSession(bool continuous, Handler handler, QObject *parent)
    : QObject(parent), m_continuous(continuous), m_handler(std::move(handler))
{
}

void ScanSession::reset()
{
    m_reading = false;
    m_ready = true;
    m_done = false;
    m_lastCode.clear();
    m_lastSeenMs = 0;
    m_emptyFrames = 0;
    m_results.clear();
    m_okCount = 0;
    emit changed();
}

void ScanSession::decoded(const QString &text, qint64 nowMs)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    if (!m_continuous) {
        if (m_done)
            return;
        // Set before any signal or handler runs, so a frame that arrives meanwhile cannot take a
        // second code.
        m_done = true;
        emit tone(true);
        emit vibrate(60);
        if (m_handler) {
            try {
                m_handler(code);
            } catch (const std::exception &) {
                // A single scan has no result line; the caller reports its own failures.
            }
        } else {
            emit scanned(code);
        }
        emit finished();
        return;
    }

    // Updated even for a code ignored below, so a barcode held in view keeps restarting the wait.
    m_emptyFrames = 0;
    m_lastSeenMs = nowMs;
    if (m_reading || code == m_lastCode)
        return;
    m_lastCode = code;
    m_ready = false;
    // Turns away codes that arrive while the handler is still running, for example from a nested
    // event loop.
    m_reading = true;
    emit vibrate(50);
    emit changed();

    ScanVerdict result;
    try {
        if (m_handler) {
            result = m_handler(code).resultFor(code);
        } else {
            emit scanned(code);
            result = ScanReply().resultFor(code);
        }
    } catch (const std::exception &error) {
        result = {false, FailureText::forUser(error)};
    }
    emit tone(result.ok);
    // Newest first; okCount goes on counting successes whose lines have been dropped.
    m_results.prepend(result);
    while (m_results.size() > 3)
        m_results.removeLast();
    if (result.ok)
        ++m_okCount;
    m_reading = false;
    emit changed();
}

void ScanSession::emptyFrame(qint64 nowMs)
{
    if (!m_continuous || m_lastCode.isEmpty() || m_reading)
        return;
    ++m_emptyFrames;
    // Both limits must be met. For a code last seen at 1000 ms, an eighth empty frame at 1500 ms
    // keeps it, and a further one at 1700 ms releases it.
    if (m_emptyFrames >= FramesToForget && nowMs - m_lastSeenMs >= MsToForget) {
        m_lastCode.clear();
        m_emptyFrames = 0;
        m_ready = true;
        emit changed();
    }
}

QString ScanSession::hint() const
{
    if (m_reading)
        return t("Reading…");
    if (m_continuous && !m_ready)
        return t("Move the barcode out of view, then back in to scan it again");
    return t("Point the camera at the barcode");
}

QString ScanSession::cameraErrorText(const QString &failure)
{
    auto has = [&](std::initializer_list<const char *> needles) {
        for (const char *needle : needles) {
            if (failure.contains(QLatin1String(needle), Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    if (has({"NotAllowedError", "Permission", "denied"}))
        return t("Camera permission denied");
    if (has({"NotFoundError", "no camera", "DevicesNotFound"}))
        return t("No camera found");
    if (has({"NotReadableError", "TrackStartError", "in use"}))
        return t("The camera is already in use");
    return t("Could not start the camera");
}
