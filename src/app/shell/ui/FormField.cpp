/*
 * Stacks a label, an editor and an error text in one column. A subclass makes its editor and hands
 * it over through setEditor, while the label is rewritten whenever its text or the required mark
 * changes. The invalid state is a flag for callers and an "invalid" property on the child widgets
 * for the style sheet.
 */
#include "app/shell/ui/FormField.h"

#include "app/i18n/Translator.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

FormField::FormField(const QString &name, QWidget *parent) : QWidget(parent), m_name(name)
{
    setObjectName(QStringLiteral("field_") + name);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(5);
    m_labelWidget = new QLabel;
    m_labelWidget->setObjectName(QStringLiteral("fieldLabel"));
    m_errorWidget = new QLabel;
    m_errorWidget->setObjectName(QStringLiteral("fieldError"));
    m_errorWidget->setWordWrap(true);
    m_errorWidget->hide();
    m_layout->addWidget(m_labelWidget);
    m_layout->addWidget(m_errorWidget);
    refreshLabel();
}

// Skipping empty parts means each word has a first letter to raise: "tax__number" still gives "Tax
// Number".
QString FormField::titleCase(const QString &name)
{
    QStringList words = QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower().split(
        QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words)
        word[0] = word.at(0).toUpper();
    return words.join(QLatin1Char(' '));
}

QString FormField::title() const
{
    // Only the name-based title is translated here; a given label is shown as it is.
    return m_label.isEmpty() ? t(titleCase(m_name)) : m_label;
}

void FormField::setLabel(const QString &label)
{
    m_label = label;
    refreshLabel();
}

void FormField::setRequired(bool required)
{
    m_required = required;
    refreshLabel();
}

void FormField::refreshLabel()
{
    m_labelWidget->setText(m_required ? title() + QStringLiteral(" *") : title());
}

// A zero counts as filled, since its text is "0". A list has no text form, which is why
// FormChipsSelect overrides this.
bool FormField::isEmptyValue() const
{
    const QVariant current = value();
    return current.isNull() || !current.isValid() || current.toString().trimmed().isEmpty();
}

void FormField::setEditor(QWidget *editor)
{
    // Index 1 lies between the label and the error text.
    m_layout->insertWidget(1, editor);
    setFocusProxy(editor);
}

void FormField::setError(const QString &message)
{
    // An empty message still marks the field invalid; only the text stays hidden.
    m_invalid = true;
    m_errorWidget->setText(message);
    m_errorWidget->setVisible(!message.isEmpty());
    setProperty("invalid", true);
    for (QWidget *child : findChildren<QWidget *>()) {
        child->setProperty("invalid", true);
        // Changing a property does not restyle a widget; polishing it again makes the style sheet
        // rules that test it apply.
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
}

void FormField::clearError()
{
    m_invalid = false;
    m_errorWidget->clear();
    m_errorWidget->hide();
    for (QWidget *child : findChildren<QWidget *>()) {
        child->setProperty("invalid", false);
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
}

QString FormField::errorMessage() const
{
    return m_errorWidget->text();
}
