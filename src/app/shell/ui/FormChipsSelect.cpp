/*
 * Keeps the chosen values in one list and rebuilds all the chips from it after a change. A pick in
 * the popup goes through add and a chip's close button through remove; both redraw and send
 * valueChanged. The two click handlers then send edited themselves, so that calls from code do not
 * count as user edits.
 */
#include "app/shell/ui/FormChipsSelect.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/ChipFlow.h"
#include "app/shell/ui/FieldButton.h"
#include "app/shell/ui/SelectPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The number 5 and the text "5" are the same value here, and so are a null and an empty text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Ids arrive as int, qint64, double or text; compare what they say.
    return a.toString() == b.toString();
}

bool listHas(const QVariantList &list, const QVariant &value)
{
    return std::any_of(list.begin(), list.end(), [&](const QVariant &entry) { return sameValue(entry, value); });
}

} // namespace

FormChipsSelect::FormChipsSelect(const QString &name, QWidget *parent)
    : FormField(name, parent), m_chips(new ChipFlow), m_button(new FieldButton), m_popup(new SelectPopup(this))
{
    auto *editor = new QWidget;
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_chips);
    column->addWidget(m_button);
    m_button->setObjectName(QStringLiteral("chips_") + name);
    m_button->setEndIcon(QStringLiteral("plus"));
    m_button->setPlaceholderText(t("Select"));
    setEditor(editor);
    connect(m_button, &FieldButton::clicked, this, &FormChipsSelect::showPopup);
    connect(m_popup, &SelectPopup::chosen, this, [this](const SelectOption &option) {
        add(option.value);
        emit edited();
    });
    refresh();
}

// Chip labels are looked up in the options, so the chips are rebuilt; chosen values stay even when
// the new options lack them.
void FormChipsSelect::setOptions(const SelectOptions &options)
{
    m_options = options;
    refresh();
}

void FormChipsSelect::setHeldBack(const QVariantList &values)
{
    // Needs no redraw: held-back values matter only to offeredOptions, which is read again each
    // time the popup opens.
    m_heldBack = values;
}

void FormChipsSelect::setPlaceholder(const QString &text)
{
    m_button->setPlaceholderText(text);
}

// Drops nulls and repeats, keeping the first of equal values: [3, "3", null, 5] becomes [3, "5"]
// only in text terms, that is 3 and 5. The signal is sent even when the list ends up as it was.
void FormChipsSelect::setValue(const QVariant &value)
{
    QVariantList values;
    for (const QVariant &entry : value.toList()) {
        if (!entry.isNull() && !listHas(values, entry))
            values.append(entry);
    }
    m_values = values;
    refresh();
    emit valueChanged(m_values);
}

// Keeps the order of m_options, whatever the order of choosing.
SelectOptions FormChipsSelect::offeredOptions() const
{
    SelectOptions offered;
    for (const SelectOption &option : m_options) {
        if (!listHas(m_values, option.value) && !listHas(m_heldBack, option.value))
            offered.append(option);
    }
    return offered;
}

QString FormChipsSelect::labelOf(const QVariant &value) const
{
    for (const SelectOption &option : m_options) {
        if (sameValue(option.value, value))
            return option.label;
    }
    return QStringLiteral("#") + value.toString();
}

void FormChipsSelect::add(const QVariant &value)
{
    // A null or an already chosen value changes nothing and sends no signal.
    if (value.isNull() || listHas(m_values, value))
        return;
    m_values.append(value);
    refresh();
    emit valueChanged(m_values);
}

void FormChipsSelect::remove(const QVariant &value)
{
    const qsizetype before = m_values.size();
    m_values.erase(std::remove_if(m_values.begin(), m_values.end(), [&](const QVariant &entry) { return sameValue(entry, value); }),
                   m_values.end());
    // The same size means nothing matched, so there is no change to announce.
    if (m_values.size() == before)
        return;
    refresh();
    emit valueChanged(m_values);
}

void FormChipsSelect::showPopup()
{
    m_popup->setOptions(offeredOptions(), QVariant(), true);
    m_popup->popup(m_button);
}

void FormChipsSelect::refresh()
{
    m_chips->clearChips();
    // Values that no option has come first, so that a stale id is seen at once.
    QVariantList ordered;
    for (const QVariant &value : std::as_const(m_values)) {
        if (labelOf(value).startsWith(QLatin1Char('#')))
            ordered.append(value);
    }
    // The rest follow in the order chosen: [4, 9, 2] with no option for 9 shows as 9, 4, 2. Only
    // the display is reordered; m_values keeps its order.
    for (const QVariant &value : std::as_const(m_values)) {
        if (!listHas(ordered, value))
            ordered.append(value);
    }
    for (const QVariant &value : std::as_const(ordered)) {
        auto *chip = new QFrame;
        chip->setObjectName(QStringLiteral("chip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 3, 4, 3);
        row->setSpacing(4);
        auto *label = new QLabel(labelOf(value));
        label->setObjectName(QStringLiteral("chipLabel"));
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("chipRemove"));
        close->setText(QStringLiteral("\u00D7"));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setToolTip(t("Remove"));
        row->addWidget(label);
        row->addWidget(close);
        // The value is captured by copy because `ordered` ends with this function, while the
        // button lives on.
        connect(close, &QToolButton::clicked, this, [this, value] {
            remove(value);
            emit edited();
        });
        m_chips->addChip(chip);
    }
    // A hidden widget takes no room in the column, so an empty field is just the button.
    m_chips->setVisible(!m_values.isEmpty());
    m_button->setEnabled(true);
}
