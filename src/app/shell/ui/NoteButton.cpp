/*
 * Keeps one optional text in m_value and lets the user edit it in a dialog built anew for each
 * opening. Edits stay in the dialog's text field until its commit step normalises them through
 * storedNote(), stores them with setValue() and emits valueChanged. Cancelling leaves m_value
 * untouched. The paint code asks hasNote() whether to add the dot.
 */
#include "app/shell/ui/NoteButton.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/GrowingTextEdit.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Ctrl+Enter saves; Enter alone adds a line.
class NoteEdit : public GrowingTextEdit
{
public:
    using GrowingTextEdit::GrowingTextEdit;
    // Called in place of inserting a line. When it is unset, the key combination is still
    // consumed.
    std::function<void()> onSave;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter. On macOS
        // ControlModifier is the Command key and MetaModifier the Control key, so both work there.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            if (onSave)
                onSave();
            return;
        }
        GrowingTextEdit::keyPressEvent(event);
    }
};

} // namespace

NoteButton::NoteButton(QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("noteButton"));
    setProperty("variant", "outlined");
    setCursor(Qt::PointingHandCursor);
    setIcon(KitIcons::icon(QStringLiteral("note"), UiTheme::colors().muted, 16));
    setLabel({});
    m_placeholder = t("Add a note");
    connect(this, &QPushButton::clicked, this, [this] { openEditor(); });
}

// The label also heads the text field in the dialog. An empty one falls back to the translated
// "Note", which is how the constructor gets its first text.
void NoteButton::setLabel(const QString &label)
{
    m_label = label.isEmpty() ? t("Note") : label;
    setText(m_label);
}

// Emits nothing, so loading a document does not look like an edit; valueChanged comes from the
// dialog's commit.
void NoteButton::setValue(const QVariant &value)
{
    m_value = value.isNull() ? QVariant() : value;
    setToolTip(m_value.toString());
    update();
}

// Blank text set from outside counts as no note, although value() still returns it.
bool NoteButton::hasNote() const
{
    return !m_value.isNull() && !m_value.toString().trimmed().isEmpty();
}

// "  call back \n" becomes "call back", and "   " becomes null.
QVariant NoteButton::storedNote(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// Returns while the dialog is still open, since open() does not block. The dialog deletes itself
// on closing, so the returned pointer must not be kept beyond that.
QDialog *NoteButton::openEditor()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("noteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setMinimumWidth(480);   // 30rem
    const DialogFrame frame = DialogFrame::build(dialog, t("Note"));

    auto *label = new QLabel(m_label);
    label->setObjectName(QStringLiteral("fieldLabel"));
    auto *edit = new NoteEdit(5, m_maxLength);
    edit->setObjectName(QStringLiteral("noteText"));
    edit->setPlaceholderText(m_placeholder);
    edit->setPlainText(m_value.isNull() ? QString() : m_value.toString());
    auto *counter = new QLabel;
    counter->setObjectName(QStringLiteral("fieldCounter"));
    counter->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    frame.body->addWidget(label);
    frame.body->addWidget(edit);
    frame.body->addWidget(counter);

    auto *clear = new QPushButton(t("Clear"));
    clear->setObjectName(QStringLiteral("noteClear"));
    clear->setProperty("variant", "text");
    auto *cancel = new QPushButton(t("Cancel"));
    cancel->setObjectName(QStringLiteral("noteCancel"));
    cancel->setProperty("variant", "outlined");
    auto *save = new QPushButton(t("Save"));
    save->setObjectName(QStringLiteral("noteSave"));
    save->setProperty("variant", "primary");
    frame.footer->addWidget(clear);
    frame.footer->addStretch();
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(save);

    // Counts the text as typed, before trimming, so the stored note can be shorter than the
    // counter says.
    auto refresh = [edit, counter, clear, this] {
        const int length = int(edit->toPlainText().size());
        counter->setText(QStringLiteral("%1/%2").arg(length).arg(m_maxLength));
        clear->setVisible(length > 0);
    };
    // The value is stored before the signal, so a slot that calls value() sees the new note. The
    // signal is sent on each save, even when the text did not change.
    auto commit = [this, edit, dialog] {
        const QVariant next = storedNote(edit->toPlainText());
        setValue(next);
        emit valueChanged(next);
        dialog->accept();
    };
    edit->onSave = commit;
    connect(edit, &QPlainTextEdit::textChanged, dialog, refresh);
    // Empties only the text field; the stored note goes when the user then saves.
    connect(clear, &QPushButton::clicked, edit, &QPlainTextEdit::clear);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, commit);
    // The initial text was set before textChanged was connected, so the counter and the Clear
    // button need this first call.
    refresh();
    dialog->open();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    return dialog;
}

void NoteButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!hasNote())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(UiTheme::colors().surface, 2));
    painter.setBrush(UiTheme::colors().success);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The radius of 5 plus half the 2 px outline reaches 6 px from the centre, which leaves 1 px
    // to the top and to the trailing edge.
    const QPointF corner(rtl ? 7 : width() - 7, 7);
    painter.drawEllipse(corner, 5, 5);
}
