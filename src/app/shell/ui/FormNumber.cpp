/*
 * Turns a text field into a number field: the validator limits what can be typed, and value and
 * setValue convert between the text and a double. The optional suffix is a label laid over the
 * line edit, kept in place by an event filter.
 */
#include "app/shell/ui/FormNumber.h"

#include "app/core/Numbers.h"
#include "app/rules/FigureRule.h"
#include "app/shell/ui/FigureValidator.h"
#include "app/shell/ui/UiTheme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

FormNumber::FormNumber(const QString &name, int decimals, bool allowNegative, QWidget *parent)
    : FormInput(name, parent)
{
    // The line edit is the validator's parent and so deletes it.
    m_validator = new FigureValidator(decimals, allowNegative, FigureRule::MoneyLimit, m_edit);
    m_edit->setValidator(m_validator);
    m_edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_edit->setLayoutDirection(Qt::LeftToRight);
}

QVariant FormNumber::value() const
{
    const QString text = m_edit->text().trimmed();
    // A number barely begun reads as null, not as zero.
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("."))
        return QVariant();
    return num::fromText(text);
}

void FormNumber::setValue(const QVariant &value)
{
    m_edit->setText(value.isNull() || !value.isValid() ? QString() : num::shortest(num::fromValue(value)));
}

void FormNumber::setMaximum(double maximum)
{
    m_validator->setMaximum(maximum);
}

double FormNumber::maximum() const
{
    return m_validator->maximum();
}

void FormNumber::setSuffix(const QString &suffix)
{
    if (suffix.isEmpty()) {
        // Deleting a null label does nothing, so clearing twice is fine. The event filter may
        // stay, as placeSuffix returns early without a label.
        delete m_suffix;
        m_suffix = nullptr;
        m_edit->setTextMargins(0, 0, 0, 0);
        return;
    }
    if (!m_suffix) {
        // A label inside the field, not part of its text: the typed number stays a number.
        m_suffix = new QLabel(m_edit);
        m_suffix->setObjectName(QStringLiteral("fieldSuffix"));
        m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_suffix->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                    .arg(UiTheme::colors().muted.name(QColor::HexRgb)));
        m_edit->installEventFilter(this);
    }
    // " %" is stored as "%", and suffix() returns that; the space comes from the gap in
    // placeSuffix.
    m_suffix->setText(suffix.trimmed());
    m_suffix->show();
    placeSuffix();
}

QString FormNumber::suffix() const
{
    return m_suffix ? m_suffix->text() : QString();
}

void FormNumber::placeSuffix()
{
    if (!m_suffix)
        return;
    // The field reads left to right, so the suffix stands at its right end.
    const int width = m_suffix->sizeHint().width();
    const int gap = 10;
    // In a field 200 wide, a label of 20 starts at 170, and the text keeps 25 clear on the right
    // so it never runs under the label.
    m_suffix->setGeometry(m_edit->width() - width - gap, 0, width, m_edit->height());
    m_edit->setTextMargins(0, 0, width + gap / 2, 0);
}

bool FormNumber::eventFilter(QObject *watched, QEvent *event)
{
    // No layout manages the label, so it has to be moved whenever the field changes size.
    if (watched == m_edit && event->type() == QEvent::Resize)
        placeSuffix();
    return FormInput::eventFilter(watched, event);
}
