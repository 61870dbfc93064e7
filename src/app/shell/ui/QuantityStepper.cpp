/*
 * Edits a number through two keys and a text field, with limits, steps and formatting left to
 * m_rules. m_value is the committed number; while m_editing is set, the field's text is a draft
 * that outside updates leave alone. The keys, Return and loss of focus lead to commitValue(),
 * which clamps, stores and signals. refresh() then brings the keys' enabled state and the field's
 * width in line.
 */
#include "app/shell/ui/QuantityStepper.h"

#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

QuantityStepper::QuantityStepper(QWidget *parent)
    : QWidget(parent), m_minus(new QToolButton), m_edit(new QLineEdit), m_plus(new QToolButton)
{
    setObjectName(QStringLiteral("quantityStepper"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_minus->setObjectName(QStringLiteral("stepperMinus"));
    m_plus->setObjectName(QStringLiteral("stepperPlus"));
    m_minus->setIcon(KitIcons::icon(QStringLiteral("minus"), UiTheme::colors().text, 14));
    m_plus->setIcon(KitIcons::icon(QStringLiteral("plus"), UiTheme::colors().text, 14));
    m_edit->setObjectName(QStringLiteral("stepperField"));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setLayoutDirection(Qt::LeftToRight);
    m_edit->installEventFilter(this);
    row->addWidget(m_minus);
    row->addWidget(m_edit);
    row->addWidget(m_plus);

    connect(m_minus, &QToolButton::clicked, this, [this] { commitValue(m_rules.minus(m_value)); });
    connect(m_plus, &QToolButton::clicked, this, [this] { commitValue(m_rules.plus(m_value)); });
    // textEdited reports typing only, so the setText() below does not call this again. Clean text
    // is not written back, because setText() would move the cursor to the end.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString clean = m_rules.sanitize(text);
        if (clean != text)
            m_edit->setText(clean);
        refresh();
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &QuantityStepper::commitEdit);
    refresh();
}

void QuantityStepper::setRules(const StepperRules &rules)
{
    m_rules = rules;
    refresh();
}

// Emits nothing and does not clamp. During editing the new number is stored, but the draft stays
// on screen.
void QuantityStepper::setValue(const QVariant &model)
{
    m_value = StepperRules::toNumber(model);
    if (!m_editing)
        m_edit->setText(m_rules.format(m_value));
    refresh();
}

void QuantityStepper::setDisabled(bool disabled)
{
    setEnabled(!disabled);
}

// Signals only when the clamped number differs from the stored one. The text is formatted after
// the signal, so it also reflects a value that a slot set meanwhile.
void QuantityStepper::commitValue(double value)
{
    const double clamped = m_rules.clamp(value);
    if (clamped != m_value) {
        m_value = clamped;
        emit valueChanged(m_value);
    }
    if (!m_editing)
        m_edit->setText(m_rules.format(m_value));
    refresh();
}

// m_editing is cleared first, since commitValue() would otherwise leave the text alone. The draft
// gives way to the formatted value even when the number is unchanged.
void QuantityStepper::commitEdit()
{
    const double value = m_rules.commit(m_edit->text());
    m_editing = false;
    commitValue(value);
    m_edit->setText(m_rules.format(m_value));
}

void QuantityStepper::refresh()
{
    m_minus->setEnabled(!m_rules.minusDisabled(m_value));
    m_plus->setEnabled(!m_rules.plusDisabled(m_value));
    const int characters = qMax(1, int(m_edit->text().size()));
    // With digits 8 px wide, "1250" needs 4 * 8 + 40 = 72; short texts get at least 48.
    int width = qMax(48, m_edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + 40);
    // A stepper given a width of its own (a table column) keeps its keys in it: a long
    // decimal scrolls inside the field instead of pushing the field over the minus key.
    if (maximumWidth() < QWIDGETSIZE_MAX) {
        // With keys of 28 px, spacing 4 and a maximum width of 120, the keys take 64 and the field
        // may have 56.
        const int keys = m_minus->sizeHint().width() + m_plus->sizeHint().width() + 2 * layout()->spacing();
        width = qMin(width, qMax(32, maximumWidth() - keys));
    }
    m_edit->setFixedWidth(width);
}

void QuantityStepper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The field's width follows from its text and maximumWidth(), not from the current size, so
    // refreshing during a resize does not go round in circles.
    refresh();
}

bool QuantityStepper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            m_editing = true;
            m_edit->setText(m_rules.format(m_value));
            // Deferred until the current event is done, because the mouse press that brought the
            // focus would otherwise set the cursor and drop the selection.
            QTimer::singleShot(0, m_edit, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut && m_editing) {
            commitEdit();
        }
    }
    return QWidget::eventFilter(watched, event);
}
