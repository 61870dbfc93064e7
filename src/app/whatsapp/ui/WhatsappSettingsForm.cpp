/*
 * Edits the WhatsApp settings in form fields that are separate from the SettingStore until Save.
 * load() copies the settings in once, at construction, and save() normalises the fields and writes
 * them back. In between, refresh() updates the detected browser, the path warning and the test
 * button from the store and the fields, without touching what the user typed. The test message
 * goes through WhatsappStore and reports its outcome as a toast.
 */
#include "app/whatsapp/ui/WhatsappSettingsForm.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormSwitch.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/ToastService.h"
#include "app/whatsapp/WhatsappErrorText.h"
#include "app/whatsapp/WhatsappStore.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Serves both as the value of the single country option and as the fallback in load(), so the two
// cannot drift apart.
const QString kEgypt = QStringLiteral("20");

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("sectionSubtitle"));
    label->setWordWrap(true);
    return label;
}

// The returned layout has no parent yet; the caller must add it to another layout. The field and
// the note already belong to the widget they were created with.
QVBoxLayout *withNote(QWidget *field, QLabel *line)
{
    auto *box = new QVBoxLayout;
    box->setSpacing(4);
    box->addWidget(field);
    box->addWidget(line);
    return box;
}

void showFailure(const std::exception &error)
{
    ToastService::current().error(t(QStringLiteral("Rejected Proccess")), WhatsappErrorText::of(error), 6000);
}

} // namespace

WhatsappSettingsForm::WhatsappSettingsForm(PageSession &session, WhatsappStore &store, QWidget *parent)
    : QWidget(parent), m_session(session), m_store(store)
{
    setObjectName(QStringLiteral("sectionCard"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(16);
    auto *title = new QLabel(t(QStringLiteral("Settings")), this);
    title->setObjectName(QStringLiteral("sectionTitle"));
    column->addWidget(title);

    m_autoSend = new FormSwitch(QStringLiteral("whatsapp_auto_send"), this);
    m_autoSend->setLabel(t(QStringLiteral("Send Automatically After Checkout")));
    column->addLayout(withNote(m_autoSend, note(t(QStringLiteral("When off, invoices are only sent from the Sales page action")), this)));

    auto *pair = new QHBoxLayout;
    pair->setSpacing(20);
    m_country = new FormSelect(QStringLiteral("whatsapp_country_code"), this);
    m_country->setLabel(t(QStringLiteral("Country Code")));
    // The embedding marks keep "+20" reading left to right, so the plus sign stays in front of the
    // digits in a right-to-left interface.
    m_country->setOptions({{kEgypt, QStringLiteral("\u202A+20\u202C · ") + t(QStringLiteral("Egypt")), {}, {}}});
    pair->addLayout(withNote(m_country, note(t(QStringLiteral("Dialing code added to local mobile numbers (e.g. 20 for Egypt)")), this)), 1);

    m_browser = new FormInput(QStringLiteral("whatsapp_browser_path"), this);
    m_browser->setLabel(t(QStringLiteral("Browser Path (optional)")));
    m_browser->setPlaceholder(QStringLiteral("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"));
    // Paths are typed left to right even when the interface runs right to left. The test number
    // below gets the same treatment.
    m_browser->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    auto *browserBox = withNote(m_browser, note(t(QStringLiteral("Leave empty to use the installed Chrome or Edge automatically")), this));
    m_detected = note({}, this);
    // The label shows a file path, which must not be taken for markup.
    m_detected->setTextFormat(Qt::PlainText);
    browserBox->addWidget(m_detected);
    m_browserWarning = new QLabel(t(QStringLiteral("No program was found at this path")), this);
    m_browserWarning->setObjectName(QStringLiteral("errorBox"));
    m_browserWarning->setWordWrap(true);
    browserBox->addWidget(m_browserWarning);
    pair->addLayout(browserBox, 1);
    column->addLayout(pair);

    m_message = new FormTextarea(QStringLiteral("whatsapp_message"), 0, 4, this);
    m_message->setLabel(t(QStringLiteral("Message Template")));
    // The default message is only a hint in the empty field, not its value. Saving without typing
    // stores an empty template, not this text.
    m_message->textEdit()->setPlaceholderText(t(QStringLiteral("whatsapp_default_message")));
    const QString placeholders = QStringLiteral("{customer} {invoice} {total} {date} {store} {branch}");
    auto *placeholderNote = note(t(QStringLiteral("Placeholders")) + QStringLiteral(": ") + placeholders, this);
    placeholderNote->setTextFormat(Qt::PlainText);
    column->addLayout(withNote(m_message, placeholderNote));

    auto *testRow = new QHBoxLayout;
    testRow->setSpacing(10);
    m_testNumber = new FormInput(QStringLiteral("test_number"), this);
    m_testNumber->setLabel(t(QStringLiteral("Test Number")));
    m_testNumber->setPlaceholder(QStringLiteral("01012345678"));
    m_testNumber->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_testNumber->setMaximumWidth(320);
    testRow->addWidget(m_testNumber);
    m_test = new QPushButton(t(QStringLiteral("Send Test Message")), this);
    m_test->setProperty("variant", "outlined");
    testRow->addWidget(m_test, 0, Qt::AlignBottom);
    testRow->addStretch();
    m_save = new QPushButton(t(QStringLiteral("Save")), this);
    m_save->setProperty("variant", "primary");
    m_save->setMinimumWidth(120);
    testRow->addWidget(m_save, 0, Qt::AlignBottom);
    column->addLayout(testRow);

    can(m_test, QStringLiteral("whatsapp.create"));
    can(m_save, QStringLiteral("whatsapp.edit"));
    connect(m_test, &QPushButton::clicked, this, &WhatsappSettingsForm::sendTest);
    connect(m_save, &QPushButton::clicked, this, &WhatsappSettingsForm::save);
    connect(m_testNumber, &FormField::valueChanged, this, &WhatsappSettingsForm::refresh);
    connect(m_browser, &FormField::valueChanged, this, &WhatsappSettingsForm::refreshBrowserNotes);
    // A store change calls refresh() and not load(), so edits that are not saved yet survive the
    // bridge's state changes.
    connect(&m_store, &WhatsappStore::changed, this, &WhatsappSettingsForm::refresh);
    // Comes last because it fills all the fields, and its closing refresh() sets the first state
    // of the notes and the test button.
    load();
}

void WhatsappSettingsForm::load()
{
    const SettingStore &settings = m_session.settings();
    m_autoSend->setValue(settings.whatsappAutoSend() ? 1 : 0);
    const QString code = settings.whatsappCountryCode();
    // The select offers one option, so any other stored code shows as "20". With "966" or an empty
    // code in the settings the field still reads 20, and the next Save writes "20".
    m_country->setValue(code == kEgypt ? code : kEgypt);
    m_message->setValue(settings.whatsappMessage());
    m_browser->setValue(settings.whatsappBrowserPath());
    refresh();
}

void WhatsappSettingsForm::refreshBrowserNotes()
{
    // The detected path comes from the store and the warning from the typed path; the two are
    // independent. The detected line is hidden while the store knows no browser.
    const QString detected = m_store.browserPath();
    m_detected->setVisible(!detected.isEmpty());
    m_detected->setText(t(QStringLiteral("Detected")) + QStringLiteral(": ") + QChar(0x202A) + detected + QChar(0x202C));
    // The bridge would only fail later, and with a less helpful text.
    const QString path = m_browser->value().toString().trimmed();
    const QFileInfo info(path);
    // An empty field means automatic detection and gets no warning. A folder fails isFile(), and a
    // document that cannot be run fails isExecutable(). The warning is advice only: save() does
    // not check it.
    m_browserWarning->setVisible(!path.isEmpty() && !(info.isFile() && info.isExecutable()));
}

void WhatsappSettingsForm::refresh()
{
    refreshBrowserNotes();
    // The number is trimmed first, so a field holding just spaces keeps the button disabled. This
    // runs on each edit of the number and on each store change, as either can alter the answer.
    m_test->setEnabled(m_store.serviceUsable() && !m_testNumber->value().toString().trimmed().isEmpty());
}

void WhatsappSettingsForm::save()
{
    // Reduces the selected value to its digits, so "20" passes unchanged and a value such as "+20"
    // would be stored as "20" too.
    QString digits;
    for (const QChar c : m_country->value().toString()) {
        if (c.isDigit())
            digits += c;
    }
    SettingStore &settings = m_session.settings();
    try {
        // The switch holds 1 or 0, as load() sets it, but the setting is stored as the text "true"
        // or "false".
        settings.set(QStringLiteral("whatsapp_auto_send"), m_autoSend->value().toInt() ? QStringLiteral("true") : QStringLiteral("false"));
        settings.set(QStringLiteral("whatsapp_country_code"), digits);
        settings.set(QStringLiteral("whatsapp_message"), m_message->value().toString().trimmed());
        settings.set(QStringLiteral("whatsapp_browser_path"), m_browser->value().toString().trimmed());
    } catch (const std::exception &error) {
        // An exception from one set() skips the keys after it and the success toast. The fields
        // keep their contents, so the user can press Save again.
        showFailure(error);
        return;
    }
    ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Settings saved")), 3000);
}

void WhatsappSettingsForm::sendTest()
{
    // Checked again here because the method is public and can be called without the button, whose
    // state otherwise rules out an empty number.
    const QString phone = m_testNumber->value().toString().trimmed();
    if (phone.isEmpty())
        return;
    // The callbacks capture the phone by value and nothing of the form, so the toast still appears
    // if the page is closed before the answer arrives.
    m_store.sendTest(
        phone,
        [phone](const QJsonValue &result) {
            // Going through QVariant accepts the phone as a JSON string or number. If the answer
            // is not an object or has no phone, the text is empty and the toast shows the number
            // as typed.
            const QString reported = result.toObject().value(QStringLiteral("phone")).toVariant().toString();
            ToastService::current().success(t(QStringLiteral("Success Proccess")),
                                            t(QStringLiteral("Test message sent to {phone}"),
                                              {{QStringLiteral("phone"), reported.isEmpty() ? phone : reported}}),
                                            3000);
        },
        [](const AppError &error) { showFailure(error); });
}
