/*
 * Lets the user pick one day or a span of days in a popup calendar and keeps the result as a
 * variant list. Two states run side by side: m_value is the accepted value, while m_start and
 * m_end are the working pick that pickDay() changes and paintRange() shows. Only apply() and
 * clear() emit valueChanged; setValue() overwrites both states silently, so a form can fill the
 * field without triggering its listeners.
 */
#include "app/shell/ui/DateRangeField.h"

#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/FieldButton.h"
#include "app/shell/ui/PickerFooter.h"
#include "app/shell/ui/UiTheme.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

DateRangeField::DateRangeField(QWidget *parent) : QWidget(parent), m_button(new FieldButton)
{
    setObjectName(QStringLiteral("dateRangeField"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button->setObjectName(QStringLiteral("dateRangeButton"));
    m_button->setEndIcon(QStringLiteral("calendar"));
    m_button->setPlaceholderText(t("Date Range"));
    layout->addWidget(m_button);
    // Focus given to the field, by a label or by code, lands on the button.
    setFocusProxy(m_button);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("dateRangePopup"));
    auto *column = new QVBoxLayout(m_popup);
    column->setContentsMargins(10, 10, 10, 10);
    m_calendar = new QCalendarWidget;
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    column->addWidget(m_calendar);
    const PickerFooter footer = PickerFooter::addTo(column, QStringLiteral("dateRange"));

    connect(m_button, &FieldButton::clicked, this, &DateRangeField::openPicker);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangeField::pickDay);
    connect(footer.clear, &QPushButton::clicked, this, &DateRangeField::clear);
    connect(footer.apply, &QPushButton::clicked, this, &DateRangeField::apply);
}

// A list without a valid first day gives an empty text; a missing or invalid second day gives the
// start alone.
QString DateRangeField::display(const QVariant &value)
{
    const QVariantList days = value.toList();
    if (days.isEmpty() || !days.first().toDate().isValid())
        return {};
    const QString start = days.first().toDate().toString(stamp::kDateFormat);
    const QDate end = days.size() > 1 ? days.at(1).toDate() : QDate();
    return end.isValid() ? start + QStringLiteral(" - ") + end.toString(stamp::kDateFormat) : start;
}

void DateRangeField::setValue(const QVariant &value)
{
    const QVariantList days = value.toList();
    // An empty list is stored as null, so "no range" has a single form.
    m_value = days.isEmpty() ? QVariant() : value;
    m_start = days.isEmpty() ? QDate() : days.first().toDate();
    m_end = days.size() > 1 ? days.at(1).toDate() : QDate();
    m_button->setValueText(display(m_value));
}

void DateRangeField::setPlaceholder(const QString &text)
{
    m_button->setPlaceholderText(text);
}

void DateRangeField::openPicker()
{
    m_popup->setLayoutDirection(layoutDirection());
    // Makes the next click start a new range even if only a start was held so far.
    m_freshPick = true;
    m_calendar->setSelectedDate(m_start.isValid() ? m_start : Clock::current().now().date());
    paintRange();
    // The size must be settled before the position, because the right-to-left case uses the
    // popup's width: a button of 200 and a popup of 280 give x -80, which lines up the right
    // edges.
    m_popup->adjustSize();
    const QPoint at = m_button->mapToGlobal(
        QPoint(layoutDirection() == Qt::RightToLeft ? m_button->width() - m_popup->width() : 0, m_button->height() + 4));
    m_popup->move(at);
    m_popup->show();
}

void DateRangeField::pickDay(const QDate &day)
{
    // The first click after opening starts a new range.
    if (m_freshPick || !m_start.isValid() || m_end.isValid() || day < m_start) {
        m_freshPick = false;
        m_start = day;
        m_end = QDate();
    } else {
        m_end = day;
    }
    paintRange();
}

void DateRangeField::apply()
{
    QVariant next;
    if (m_start.isValid())
        next = QVariantList{m_start, m_end.isValid() ? QVariant(m_end) : QVariant()};
    m_popup->hide();
    // Comparing the shown text treats a list with only a start and one with a null end as equal;
    // the null test still tells no value from a list that shows nothing.
    const bool changed = display(next) != display(m_value) || next.isNull() != m_value.isNull();
    // The value is stored before the signal, so a listener that reads value() sees the new one.
    setValue(next);
    if (changed)
        emit valueChanged(m_value);
}

void DateRangeField::clear()
{
    m_start = QDate();
    m_end = QDate();
    m_popup->hide();
    const bool changed = !m_value.isNull();
    setValue(QVariant());
    if (changed)
        emit valueChanged(m_value);
}

void DateRangeField::paintRange()
{
    // A null date resets the formats of all days, which removes the previous range.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    if (!m_start.isValid())
        return;
    QTextCharFormat inRange;
    inRange.setBackground(UiTheme::soft(UiTheme::colors().primary, 0.25));
    QTextCharFormat edge;
    edge.setBackground(UiTheme::colors().primary);
    edge.setForeground(Qt::white);
    // With no end yet the loop covers the start alone. From the 10th to the 13th, the 10th and
    // 13th get the strong edge colour, the 11th and 12th the soft one.
    const QDate last = m_end.isValid() ? m_end : m_start;
    for (QDate day = m_start; day <= last; day = day.addDays(1))
        m_calendar->setDateTextFormat(day, day == m_start || day == last ? edge : inRange);
}
