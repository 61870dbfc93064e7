#pragma once

#include "app/shell/boot/LoaderPrefs.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class DbConfigEditor;
class LoaderMascot;
class QLabel;
class QVBoxLayout;

// The full-window loader shown before any store exists, in the stored colour, mode and
// language: the mascot in its ring, the status line and the "mm:ss" timer (every 500 ms).
// A successful boot fades it out (after a first-boot celebration); a failed one turns it
// into the failure screen: red frozen timer, sad mascot, the title and the error's
// message. There is no retry; the user restarts the program.
class LoaderOverlay : public QWidget
{
    Q_OBJECT

public:
    enum class State { Loading, Success, Failed, Removed };

    LoaderOverlay(const LoaderPrefs &prefs, QWidget *parent = nullptr);

    const LoaderPrefs &prefs() const { return m_prefs; }
    State state() const { return m_state; }

    // Writes the text of step "db" or "ui".
    void setBootStatus(const QString &step);
    void stopTimer(bool isError);
    // Ends a successful boot: celebrates when asked, then fades out and removes itself.
    void finish(bool celebrate);
    void showError(const QString &message);
    // Adds the server connection editor under the failure message, once; nothing when the
    // settings cannot be read. Only the MySQL/MariaDB build asks for it.
    void showDbConfigEditor();
    DbConfigEditor *dbConfigEditor() const { return m_dbConfigEditor; }

    QString statusText() const;
    QString detailText() const;
    QString timerText() const;
    bool isTimerRunning() const { return m_tick.isActive(); }
    bool isTimerError() const { return m_timerError; }
    bool statusVisible() const;
    LoaderMascot *mascot() const { return m_mascot; }

    // "mm:ss" of whole seconds.
    static QString formatElapsed(qint64 ms);
    // The delay before the fade: 2,000 ms when celebrating, else 150 ms.
    static int fadeDelayMs(bool celebrate) { return celebrate ? 2000 : 150; }

signals:
    void removed();
    // The connection settings were saved from the failure screen: boot again.
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateTimer();
    void fadeOut();

    LoaderPrefs m_prefs;
    State m_state = State::Loading;
    QElapsedTimer m_elapsed;
    QTimer m_tick;
    bool m_timerError = false;
    LoaderMascot *m_mascot;
    QLabel *m_status;
    QLabel *m_detail;
    QLabel *m_timer;
    QVBoxLayout *m_column;
    DbConfigEditor *m_dbConfigEditor = nullptr;
    QString m_message;
};
