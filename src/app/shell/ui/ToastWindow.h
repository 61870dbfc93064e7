#pragma once

#include "app/shell/ui/ToastMessage.h"

#include <QWidget>

class QLabel;

// One toast: a frameless top-level window that floats above every dialog, with an icon in
// the severity's colour, the summary, the detail and a close button.
class ToastWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ToastWindow(const ToastMessage &message);
    const ToastMessage &message() const { return m_message; }
    static QColor severityColor(ToastSeverity severity);

signals:
    void dismissed(ToastWindow *toast);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToastMessage m_message;
};
