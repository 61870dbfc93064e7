#pragma once

#include <QDialog>

#include <functional>

struct ConfirmOptions
{
    QString header;
    QString message;
    QString icon = QStringLiteral("info-circle");
    QString rejectLabel;          // "Cancel" when empty
    QString acceptLabel;          // "Yes" when empty
    bool danger = false;          // the accept button in the danger colour
};

// The confirmation service: a small modal card with an icon, the message, a secondary
// outlined reject button and the accept button. It opens without blocking the caller; the
// callbacks run when the user answers.
class ConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    ConfirmDialog(const ConfirmOptions &options, QWidget *parent = nullptr);

    static ConfirmDialog *ask(QWidget *parent, const ConfirmOptions &options, std::function<void()> onAccept,
                              std::function<void()> onReject = {});
    // "Danger Zone" / "Do you want to delete this record?" with Cancel and a danger Delete.
    static ConfirmDialog *askDelete(QWidget *parent, const QString &name, std::function<void()> onAccept);

    QString message() const { return m_options.message; }
    QString header() const { return m_options.header; }

private:
    ConfirmOptions m_options;
};
