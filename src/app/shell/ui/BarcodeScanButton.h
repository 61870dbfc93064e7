#pragma once

#include "app/shell/ScanSession.h"

#include <QPointer>
#include <QToolButton>

class ScanOverlay;

// The camera trigger: shown when `always` is set or on a small screen; a click opens the
// scanner overlay (as does open() from a parent on wide screens). Single mode sends `scan`
// with the first code and closes; continuous mode hands every new code to the handler and
// shows its verdict while the camera stays open.
class BarcodeScanButton : public QToolButton
{
    Q_OBJECT

public:
    explicit BarcodeScanButton(QWidget *parent = nullptr);
    ~BarcodeScanButton() override;

    void setAlways(bool always);
    void setContinuous(bool continuous) { m_continuous = continuous; }
    void setHandler(ScanSession::Handler handler) { m_handler = std::move(handler); }
    void setScanDisabled(bool disabled) { m_disabled = disabled; }

    void open();
    void close();
    // Shows the trigger when `always` is set or the window is small.
    void updateVisibility();
    bool isOpen() const;
    ScanOverlay *overlay() const;

    // A window at most 767.98 px wide.
    static bool isSmallScreen(const QWidget *widget);

signals:
    void scan(const QString &code);
    void opened();
    void closed();

private:

    bool m_always = false;
    bool m_continuous = false;
    bool m_disabled = false;
    ScanSession::Handler m_handler;
    QPointer<ScanOverlay> m_overlay;
};
