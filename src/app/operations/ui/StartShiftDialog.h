#pragma once

#include <QDialog>

class FormNumber;
class PageSession;
class QPushButton;

// The start-shift prompt, shown exactly while a gated operation waits for a shift: an
// opening balance (0 each time it opens) and "Start". Starting answers every waiting
// operation; "Cancel" or closing the prompt any other way abandons them.
class StartShiftDialog : public QDialog
{
    Q_OBJECT

public:
    StartShiftDialog(PageSession &session, QWidget *parent = nullptr);

    // One prompt per page: the frame (or a page without it, such as the till) mounts it;
    // a second call while the first still lives does nothing.
    static StartShiftDialog *mount(PageSession &session, QWidget *host);

    FormNumber *openingField() const { return m_opening; }
    QPushButton *startButton() const { return m_start; }
    void startShift();

private:
    void promptChanged(bool visible);

    PageSession &m_session;
    FormNumber *m_opening;
    QPushButton *m_start;
    bool m_started = false;
};
