#pragma once

#include "app/shell/ScanSession.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

class CameraScanner;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class ScanTones;

// The full-window black scanner overlay: a bar (Close, "Scan barcode" with the count of
// good reads in continuous mode, Flashlight, Switch camera), the camera view with its
// starting and failure states ("Try Again"), and a footer with the last three results,
// the hint line and, in continuous mode, "Done". A top-level window, so that dialogs
// cannot cover it.
class ScanOverlay : public QWidget
{
    Q_OBJECT

public:
    ScanOverlay(bool continuous, ScanSession::Handler handler, QWidget *anchor = nullptr);
    ~ScanOverlay() override;

    ScanSession *session() const { return m_session; }
    CameraScanner *camera() const { return m_camera; }
    // Starts the camera (again).
    void startCamera();
    void showFailure(const QString &message);
    QString errorText() const { return m_errorText; }
    bool isStarting() const { return m_starting; }
    QString titleText() const;

signals:
    void scanned(const QString &code);
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void setStarting(bool starting);

    ScanSession *m_session;
    CameraScanner *m_camera;
    ScanTones *m_tones;
    QElapsedTimer m_clock;
    bool m_starting = false;
    QString m_errorText;
    QLabel *m_title;
    QToolButton *m_torch;
    QToolButton *m_switch;
    QStackedLayout *m_stack;
    QWidget *m_view;
    QLabel *m_error;
    QVBoxLayout *m_results;
    QLabel *m_hint;
    QPushButton *m_done;
};
