#pragma once

#include <QHash>
#include <QWidget>

class QPushButton;
class SettingCard;
class ShortcutRecorder;
class SystemSettingsForm;

// The shortcut bindings of the system settings form: one card per action whose feature is
// on in the form, with its scope, a recorder and "Reset to default" while it differs from
// the default. A combination that another shown action has gives the "Duplicate shortcut"
// toast and stays; every action of a clash is outlined in amber.
class ShortcutBindingEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutBindingEditor(SystemSettingsForm &form, QWidget *parent = nullptr);

    // Brings the rows in step with the form: which are shown, reset buttons, clash marks.
    void refresh();
    SettingCard *card(const QString &action) const { return m_rows.value(action).card; }
    ShortcutRecorder *recorder(const QString &action) const { return m_rows.value(action).recorder; }
    QPushButton *resetButton(const QString &action) const { return m_rows.value(action).reset; }

signals:
    void changed();

private:
    void record(const QString &action, const QString &combo);

    struct Row
    {
        SettingCard *card = nullptr;
        ShortcutRecorder *recorder = nullptr;
        QPushButton *reset = nullptr;
    };

    SystemSettingsForm &m_form;
    QHash<QString, Row> m_rows;
};
