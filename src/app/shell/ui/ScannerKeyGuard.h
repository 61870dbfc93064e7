#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps a wedge scanner from pressing a dialog's buttons: the Enter (or Space) that ends a
// burst of keys typed at scanner speed (at least 3 keys, each at most 60 ms after the one
// before, measured on the key events' own time stamps) does not reach the dialog, so a scan
// that arrives while a confirmation is open never answers it. Only a key that would press
// something is held back: a field that takes codes (ScanInput) takes its scan and its Enter,
// a text field types its space and a multi-line field its new line, however fast they come.
class ScannerKeyGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr quint64 MAX_GAP_MS = 60;
    static constexpr int MIN_BURST = 3;

    static void install(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScannerKeyGuard(QWidget *dialog);

    // Enter or Space at this widget would press a button (the focused one or the default).
    static bool wouldPress(const QWidget *target, bool enter);

    QPointer<QWidget> m_dialog;
    quint64 m_lastStamp = 0;
    int m_lastKey = 0;
    int m_burst = 0;
    bool m_lastSwallowed = false;
};
