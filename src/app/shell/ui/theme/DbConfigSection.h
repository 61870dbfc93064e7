#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The server connection settings in the tools drawer of the MySQL/MariaDB build: the JSON
// text of "db.config.json" to edit and save. The stored password shows as a placeholder and
// is kept unless the user types another; the running connection is left as it is, so the
// saved settings are used from the next start.
class DbConfigSection : public QWidget
{
    Q_OBJECT

public:
    // Null when the file cannot be read: the drawer then shows no editor.
    static DbConfigSection *create(QWidget *parent = nullptr);

    QPlainTextEdit *textEdit() const { return m_text; }
    QPushButton *saveButton() const { return m_save; }
    QString messageText() const;

private:
    DbConfigSection(const QString &path, const QString &text, QWidget *parent);
    void save();

    QPlainTextEdit *m_text;
    QLabel *m_message;
    QPushButton *m_save;
};
