#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for a passphrase: the one a backup file was written with (one field), or a new own
// passphrase for future backups (two fields that must match; empty returns to the built-in one).
class PassphraseDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Open, Choose };

    PassphraseDialog(Mode mode, QWidget *parent = nullptr);

    QString passphrase() const;

private:
    void accept() override;

    Mode m_mode;
    QLineEdit *m_first;
    QLineEdit *m_second = nullptr;
    QLabel *m_error;
};
