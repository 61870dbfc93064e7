#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

// Keeps a wedge scanner from pressing a dialog's buttons: the Enter (or Space) that ends a
// burst of keys typed at scanner speed (at least 3 keys, each at most 60 ms after the one
// before, measured on the key events' own time stamps) does not reach the dialog, so a scan
// that arrives while a confirmation is open never answers it. Only a key that would press
// something is held back: a field that takes codes (ScanInput) takes its scan and its Enter,
// a text field types its space and a multi-line field its new line, however fast they come.
// A burst held back this way was a scan, not typing: a figure field it landed in gets back the
// text it had before the burst, so a code never stays behind as a figure (an opening balance
// of 6,290,000,100,000) for the next Enter to save. A text field keeps the code.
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
    void rememberField(QWidget *target);
    void restoreField();

    QPointer<QWidget> m_dialog;
    quint64 m_lastStamp = 0;
    int m_lastKey = 0;
    int m_burst = 0;
    bool m_lastSwallowed = false;
    // The line edit a burst began in, and what it held then.
    QPointer<QLineEdit> m_burstField;
    QString m_textBeforeBurst;
    bool m_allSelectedBeforeBurst = false;
};
