/*
 * Asks for an opening balance when the shift store raises its prompt, and starts the shift. The
 * store drives the dialog: promptVisibleChanged opens it with a fresh form or closes it, while
 * startShift() calls the store and reports the outcome. m_started tells a close after a start from
 * other closes, which cancel a prompt that is still up. mount() hands out one shared instance for
 * a session and moves it from page to page.
 */
#include "app/operations/ui/StartShiftDialog.h"

#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/SmallViewport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

StartShiftDialog::StartShiftDialog(PageSession &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_opening(new FormNumber(QStringLiteral("opening_balance"), 2, false, this)),
      m_start(new QPushButton(t(QStringLiteral("Start")), this))
{
    setObjectName(QStringLiteral("StartShiftDialog"));
    setModal(true);
    setMinimumWidth(SmallViewport::dialogWidth(parent, 420));
    const DialogFrame frame = DialogFrame::build(this, t(QStringLiteral("Start Shift")));
    auto *text = new QLabel(t(QStringLiteral("You must open a shift before you can continue")), this);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("dialogText"));
    frame.body->addWidget(text);
    m_opening->setLabel(t(QStringLiteral("Opening Balance")));
    m_opening->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_opening->setValue(0);
    frame.body->addWidget(m_opening);
    connect(m_opening->lineEdit(), &QLineEdit::returnPressed, this, &StartShiftDialog::startShift);

    auto *cancel = new QPushButton(t(QStringLiteral("Cancel")), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_start->setProperty("variant", QStringLiteral("primary"));
    // Return in the balance field already reaches startShift() through returnPressed; as an
    // auto-default button, Start could be clicked by the same key press as well.
    m_start->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, this, &StartShiftDialog::startShift);
    frame.footer->addStretch(1);
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_start);

    ShiftStore &store = session.store<ShiftStore>();
    connect(&store, &ShiftStore::promptVisibleChanged, this, &StartShiftDialog::promptChanged);
    // Closed in any way but a start: the waiting operations are abandoned.
    connect(this, &QDialog::finished, this, [this] {
        // The second test matters when the store itself withdraws the prompt: promptChanged(false)
        // accepts the dialog, and by then there is nothing left to cancel.
        ShiftStore &shifts = m_session.store<ShiftStore>();
        if (!m_started && shifts.promptVisible())
            shifts.cancelPrompt();
    });
    // A prompt raised before this dialog existed sent its signal too early to be received, so the
    // current state is checked once.
    if (store.promptVisible())
        promptChanged(true);
}

// The QPointer turns null when the dialog is deleted along with its host, and the next call then
// builds a new one. The window flags are passed to setParent() because the overload without them
// resets the flags and would make the dialog a plain child widget.
StartShiftDialog *StartShiftDialog::mount(PageSession &session, QWidget *host)
{
    static QPointer<StartShiftDialog> mounted;
    if (mounted && &mounted->m_session == &session) {
        // A navigation builds the next page before the last one is deleted: the prompt
        // moves to the new page, or it would go with the old one and the gate would wait
        // for a prompt nobody sees.
        if (host && mounted->parentWidget() != host)
            mounted->setParent(host, mounted->windowFlags());
        return mounted;
    }
    mounted = new StartShiftDialog(session, host);
    return mounted;
}

void StartShiftDialog::promptChanged(bool visible)
{
    if (!visible) {
        if (isVisible())
            accept();
        return;
    }
    // The dialog is reused, so the flag, balance and error of the last prompt are reset before it
    // opens again.
    m_started = false;
    m_opening->setValue(0);
    m_opening->clearError();
    open();
    m_opening->lineEdit()->setFocus();
    m_opening->lineEdit()->selectAll();
}

void StartShiftDialog::startShift()
{
    m_start->setEnabled(false);
    try {
        // Set before the call, because start() may lower the prompt and so close the dialog before
        // it returns, and the finished handler must already see a start. On failure it goes back
        // to false, so a later Cancel still abandons the waiting operations.
        m_started = true;
        m_session.store<ShiftStore>().start(m_opening->value());
        ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Shift started successfully")));
    } catch (const std::exception &error) {
        m_started = false;
        ErrorToast::show(error);
    }
    m_start->setEnabled(true);
}
