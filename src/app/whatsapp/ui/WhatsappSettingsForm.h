#pragma once

#include <QWidget>

class FormInput;
class FormSelect;
class FormSwitch;
class FormTextarea;
class PageSession;
class QLabel;
class QPushButton;
class WhatsappStore;

// The sending settings of the WhatsApp page (automatic sending, country code, template,
// browser path), the test message and Save. Edits a copy; Save writes the four keys.
class WhatsappSettingsForm : public QWidget
{
    Q_OBJECT
public:
    WhatsappSettingsForm(PageSession &session, WhatsappStore &store, QWidget *parent = nullptr);

    // Fills the fields from the settings.
    void load();
    void refresh();
    void save();
    void sendTest();

    FormSwitch *autoSend() const { return m_autoSend; }
    FormSelect *countryCode() const { return m_country; }
    FormTextarea *message() const { return m_message; }
    FormInput *browserPath() const { return m_browser; }
    FormInput *testNumber() const { return m_testNumber; }
    QLabel *browserWarning() const { return m_browserWarning; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *saveButton() const { return m_save; }

private:
    void refreshBrowserNotes();

    PageSession &m_session;
    WhatsappStore &m_store;
    FormSwitch *m_autoSend;
    FormSelect *m_country;
    FormTextarea *m_message;
    FormInput *m_browser;
    QLabel *m_detected;
    QLabel *m_browserWarning;
    FormInput *m_testNumber;
    QPushButton *m_test;
    QPushButton *m_save;
};
