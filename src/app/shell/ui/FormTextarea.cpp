/*
 * Wraps a GrowingTextEdit as a form field: the editor holds the text, and each change of it
 * refreshes the counter before the value is announced.
 */
#include "app/shell/ui/FormTextarea.h"

#include "app/shell/ui/GrowingTextEdit.h"

#include <QLabel>
#include <QVBoxLayout>

FormTextarea::FormTextarea(const QString &name, int maxLength, int rows, QWidget *parent)
    : FormField(name, parent), m_maxLength(maxLength), m_rows(rows)
{
    auto *edit = new GrowingTextEdit(rows, maxLength);
    m_edit = edit;
    m_edit->setObjectName(QStringLiteral("textarea_") + name);
    setEditor(m_edit);
    if (maxLength > 0) {
        m_counter = new QLabel;
        m_counter->setObjectName(QStringLiteral("fieldCounter"));
        m_counter->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        fieldLayout()->insertWidget(2, m_counter);
    }
    // The editor connected its own trimming to textChanged in its constructor, so that runs first
    // and this handler finds the text already cut to the limit.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        update();
        emit valueChanged(value());
        emit edited();
    });
    update();
}

QVariant FormTextarea::value() const
{
    return m_edit->toPlainText();
}

void FormTextarea::setValue(const QVariant &value)
{
    m_edit->setPlainText(value.isNull() ? QString() : value.toString());
}

void FormTextarea::update()
{
    // Without a maximum there is no counter; with 200 and five characters typed it reads "5/200".
    if (m_counter)
        m_counter->setText(QStringLiteral("%1/%2").arg(m_edit->toPlainText().size()).arg(m_maxLength));
}
