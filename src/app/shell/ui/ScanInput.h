#pragma once

#include "app/shell/KeystrokeBuffer.h"

#include <QObject>
#include <QPointer>

class QLineEdit;

// Makes a dialog's line edit take a keyboard-wedge scanner's codes as the till does: a code
// is a burst of at least 3 keys and its Enter, each at most 60 ms after the one before
// (measured on the key events' own time stamps), read in Western digits; what the scanner
// typed goes back out of the field and `entered` hands the code on. A field for codes
// (Codes) also takes a code typed by hand: Enter hands on its trimmed text and empties it.
// A search box (Search) keeps what the person types; its Enter takes only a scan. Either
// way the field keeps the Enter: it never goes on to press the dialog's default button.
class ScanInput : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Codes, Search };

    static ScanInput *attach(QLineEdit *edit, Mode mode = Mode::Codes);
    // The field takes its own Enter (ScannerKeyGuard leaves that Enter to it).
    static bool takesEnter(const QObject *widget);

signals:
    void entered(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScanInput(QLineEdit *edit, Mode mode);

    QPointer<QLineEdit> m_edit;
    Mode m_mode;
    KeystrokeBuffer m_keys;
};
