#pragma once

#include "app/shell/boot/LoaderPrefs.h"

#include <QFrame>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The server connection settings under the boot failure screen of the MySQL/MariaDB build:
// the JSON text of "db.config.json" to correct and save, after which the boot runs again.
// The stored password shows as a placeholder and is kept unless the user types another.
class DbConfigEditor : public QFrame
{
    Q_OBJECT

public:
    // Null when the file cannot be read: the failure screen then shows no editor.
    static DbConfigEditor *create(const LoaderPrefs &prefs, QWidget *parent = nullptr);

    QPlainTextEdit *textEdit() const { return m_text; }
    QPushButton *saveButton() const { return m_save; }
    QString messageText() const;

signals:
    // The settings were written; the boot should start again.
    void saved();

private:
    DbConfigEditor(const LoaderPrefs &prefs, const QString &path, const QString &text, QWidget *parent);
    void save();

    LoaderPrefs m_prefs;
    QPlainTextEdit *m_text;
    QLabel *m_message;
    QPushButton *m_save;
};
