/*
 * Feeds the printable keys of one line edit to a KeystrokeBuffer and asks it at Enter whether they
 * formed a scan. Those keys are passed on to the field as well, so a scan has to be cut out of the
 * text afterwards.
 */
#include "app/shell/ui/ScanInput.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

const char *const TakesEnter = "quvendaTakesEnter";

} // namespace

ScanInput::ScanInput(QLineEdit *edit, Mode mode) : QObject(edit), m_edit(edit), m_mode(mode)
{
    edit->setProperty(TakesEnter, true);
    edit->installEventFilter(this);
}

ScanInput *ScanInput::attach(QLineEdit *edit, Mode mode)
{
    return new ScanInput(edit, mode);
}

bool ScanInput::takesEnter(const QObject *widget)
{
    return widget && widget->property(TakesEnter).toBool();
}

bool ScanInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Shortcuts such as Ctrl+V do not count as keys of a code.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
        if (key->text().size() == 1 && key->text().at(0).isPrint())
            m_keys.key(key->text(), key->timestamp());
        return false;
    }
    QString code;
    if (const std::optional<QString> scanned = m_keys.enter(key->timestamp())) {
        // The scanner's keys leave the field, in the digits they were typed in; what the
        // person typed before the scan stays.
        code = *scanned;
        const QString text = m_edit->text();
        // Only this copy is converted to Western digits for the comparison; the cut is made in the
        // original text. With "ab123" in the field and "123" scanned, "ab" stays.
        QString typedTail = text.right(code.size());
        for (QChar &c : typedTail)
            c = KeystrokeBuffer::asciiDigit(c);
        if (text.size() >= code.size() && typedTail == code)
            m_edit->setText(text.left(text.size() - code.size()));
    } else if (m_mode == Mode::Codes) {
        code = m_edit->text().trimmed();
        m_edit->clear();
    } else {
        // Enter without a scan in a search box is consumed and nothing is emitted.
        return true;
    }
    emit entered(code);
    return true;
}
