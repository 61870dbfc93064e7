/*
 * Edits a sale's note in a modal dialog and hands the result out through the saved() signal; it
 * stores nothing itself. Every text change passes through refresh(), which enforces the length
 * limit and updates the counter and the Clear button. The Save button and Ctrl+Enter, caught by
 * the event filter on the editor, both end in save().
 */
#include "app/pos/ui/SaleNoteDialog.h"

#include "app/i18n/Translator.h"
#include "app/pos/ui/TillStyle.h"
#include "app/shell/ui/DialogFrame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SaleNoteDialog::SaleNoteDialog(const QString &text, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("saleNoteDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(460);
    TillStyle::apply(this);
    const DialogFrame frame = DialogFrame::build(this, t("Sale note"));
    auto *label = new QLabel(t("Note"));
    m_edit = new QPlainTextEdit(text.left(MAX_LENGTH));
    m_edit->setPlaceholderText(t("Add a note for this sale"));
    m_edit->setMinimumHeight(120);
    auto *under = new QHBoxLayout;
    auto *hint = new QLabel(t("This note is saved with the invoice"));
    hint->setObjectName(QStringLiteral("tillMuted"));
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("tillMuted"));
    under->addWidget(hint, 1);
    under->addWidget(m_count);
    frame.body->addWidget(label);
    frame.body->addWidget(m_edit);
    frame.body->addLayout(under);
    m_clear = new QPushButton(t("Clear"));
    m_clear->setProperty("variant", "text");
    auto *cancel = new QPushButton(t("Cancel"));
    cancel->setProperty("variant", "outlined");
    auto *saveButton = new QPushButton(t("Save"));
    saveButton->setProperty("variant", "primary");
    saveButton->setDefault(true);
    frame.footer->addWidget(m_clear);
    frame.footer->addStretch();
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(saveButton);
    connect(m_clear, &QPushButton::clicked, m_edit, &QPlainTextEdit::clear);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &SaleNoteDialog::save);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &SaleNoteDialog::refresh);
    // The initial text was set before textChanged was connected, so the counter and the Clear
    // button need this first call.
    refresh();
    m_edit->installEventFilter(this);
    m_edit->setFocus();
}

void SaleNoteDialog::refresh()
{
    const QString text = m_edit->toPlainText();
    // Cutting the text fires textChanged again, and that nested call updates the counter, hence
    // the return. Pasting up to 503 characters keeps the first 500 and moves the cursor to the
    // end, as setPlainText() puts it at the start.
    if (text.size() > MAX_LENGTH) {
        m_edit->setPlainText(text.left(MAX_LENGTH));
        m_edit->moveCursor(QTextCursor::End);
        return;
    }
    m_count->setText(QStringLiteral("%1/%2").arg(text.size()).arg(MAX_LENGTH));
    m_clear->setVisible(!text.isEmpty());
}

void SaleNoteDialog::save()
{
    // A note of nothing but spaces is sent as an empty string, which is also how a cleared note is
    // saved.
    emit saved(m_edit->toPlainText().trimmed());
    accept();
}

bool SaleNoteDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The modifier is tested as a bit, not for equality, because Enter on the keypad also
        // carries the keypad modifier. Returning true keeps the key from the editor.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            save();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
