#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Shows a new recovery code once: the code, a copy button, and a continue button that
// only unlocks once the user ticked that the code was saved. Continuing forgets the code.
class RecoveryCodePanel : public QWidget
{
    Q_OBJECT
public:
    RecoveryCodePanel(const QString &heading, const QString &explanation, const QString &continueText,
                      QWidget *parent = nullptr);

    // The raw or formatted code; shown formatted ("ABCD-EFGH-...").
    void setCode(const QString &code);
    // The code shown, empty before one was set and after continuing.
    QString code() const;
    QPushButton *continueButton() const { return m_continue; }

signals:
    void continued();

private:
    QLabel *m_code;
    QPushButton *m_continue;
};
