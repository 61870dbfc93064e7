#include "app/shell/ui/ScannerKeyGuard.h"

#include "app/shell/ui/FigureValidator.h"
#include "app/shell/ui/ScanInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

ScannerKeyGuard::ScannerKeyGuard(QWidget *dialog) : QObject(dialog), m_dialog(dialog)
{
    qApp->installEventFilter(this);
}

void ScannerKeyGuard::install(QWidget *dialog)
{
    if (!dialog->findChild<ScannerKeyGuard *>(QString(), Qt::FindDirectChildrenOnly))
        new ScannerKeyGuard(dialog);
}

bool ScannerKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const quint64 stamp = key->timestamp();
    // A synthesised event has no time stamp: nothing to measure.
    if (stamp == 0)
        return false;
    // An unhandled press passes the application's filters once per widget up the parent
    // chain; it is one press.
    if (stamp == m_lastStamp && key->key() == m_lastKey)
        return m_lastSwallowed;
    const bool quick = m_lastStamp != 0 && stamp >= m_lastStamp && stamp - m_lastStamp <= MAX_GAP_MS;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    auto *target = static_cast<QWidget *>(watched);
    const bool press = (enter || key->key() == Qt::Key_Space) && wouldPress(target, enter);
    const bool inDialog = m_dialog && m_dialog->isVisible() && target->window() == m_dialog;
    m_lastSwallowed = press && inDialog && quick && m_burst >= MIN_BURST;
    if (m_lastSwallowed)
        restoreField();
    // A typed space is one more key of the burst (a code may hold one); Enter ends it.
    m_burst = press || enter ? 0 : quick ? m_burst + 1 : 1;
    // The filter sees a key before its widget does: the first key's field still holds its text.
    if (m_burst == 1)
        rememberField(target);
    m_lastStamp = stamp;
    m_lastKey = key->key();
    return m_lastSwallowed;
}

bool ScannerKeyGuard::wouldPress(const QWidget *target, bool enter)
{
    if (ScanInput::takesEnter(target))
        return false;
    // A widget that takes typed text (a line edit, a spin box, an editable list, a text
    // area) types the space: it is a character of the text, never a press.
    const bool takesText = target->testAttribute(Qt::WA_InputMethodEnabled);
    if (!enter)
        return !takesText;
    // A text area starts a new line with Enter; a line edit passes it on to the default button.
    const bool multiLine = qobject_cast<const QTextEdit *>(target) || qobject_cast<const QPlainTextEdit *>(target);
    return !(takesText && multiLine);
}

void ScannerKeyGuard::rememberField(QWidget *target)
{
    // Only a figure field: a code scanned into a text field (a supplier's invoice number) is
    // kept as typed.
    auto *edit = qobject_cast<QLineEdit *>(target);
    m_burstField = edit && qobject_cast<const FigureValidator *>(edit->validator()) ? edit : nullptr;
    m_textBeforeBurst = m_burstField ? m_burstField->text() : QString();
    m_allSelectedBeforeBurst = m_burstField && !m_textBeforeBurst.isEmpty() && m_burstField->selectedText() == m_textBeforeBurst;
}

void ScannerKeyGuard::restoreField()
{
    if (!m_burstField || m_burstField->window() != m_dialog || m_burstField->text() == m_textBeforeBurst)
        return;
    m_burstField->setText(m_textBeforeBurst);
    if (m_allSelectedBeforeBurst)
        m_burstField->selectAll();
}
