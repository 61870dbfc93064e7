#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Sale note": at most 500 characters with their count; Save (or Ctrl+Enter) hands the text
// back, Clear empties the field.
class SaleNoteDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MAX_LENGTH = 500;

    SaleNoteDialog(const QString &text, QWidget *parent = nullptr);
    QPlainTextEdit *editor() const { return m_edit; }

signals:
    void saved(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();
    void refresh();

    QPlainTextEdit *m_edit;
    QLabel *m_count;
    QPushButton *m_clear;
};
