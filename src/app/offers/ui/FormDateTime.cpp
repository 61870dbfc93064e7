/*
 * Lets the user pick a date and time from a popup and keeps the result as a QDateTime, null while
 * empty. Opening the popup loads the stored value into a calendar and two lists; nothing picked
 * there counts until apply reads it back, raises it to the minimum and passes it to setValue. All
 * changes to the stored value go through setValue, which redraws the button and emits
 * valueChanged, while edited comes only from apply and clear, so listeners can tell a user's
 * change from a programmed one.
 */
#include "app/offers/ui/FormDateTime.h"

#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/FieldButton.h"
#include "app/shell/ui/PickerFooter.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

FormDateTime::FormDateTime(const QString &name, QWidget *parent) : FormField(name, parent), m_button(new FieldButton)
{
    m_button->setObjectName(QStringLiteral("dateTimeButton"));
    m_button->setEndIcon(QStringLiteral("calendar"));
    setEditor(m_button);

    // Qt::Popup closes the frame on a click outside it. That path does not reach apply, so the
    // stored value stays as it was.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("dateTimePopup"));
    auto *column = new QVBoxLayout(m_popup);
    column->setContentsMargins(10, 10, 10, 10);
    m_calendar = new QCalendarWidget;
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    column->addWidget(m_calendar);
    // Hours and minutes are chosen from lists, 24-hour, without typing.
    auto *clock = new QHBoxLayout;
    m_hour = new QComboBox;
    m_hour->setObjectName(QStringLiteral("dateTimeHour"));
    // Items are added in order from 00, so an item's index equals its hour. The minute list works
    // the same way, and openPicker, pick and apply use the indexes as numbers.
    for (int hour = 0; hour < 24; ++hour)
        m_hour->addItem(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    m_minute = new QComboBox;
    m_minute->setObjectName(QStringLiteral("dateTimeMinute"));
    for (int minute = 0; minute < 60; ++minute)
        m_minute->addItem(QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')));
    auto *time = new QWidget;
    // Keeps the hour to the left of the minute when the rest of the popup runs right to left.
    time->setLayoutDirection(Qt::LeftToRight);
    auto *timeRow = new QHBoxLayout(time);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->addWidget(m_hour);
    timeRow->addWidget(new QLabel(QStringLiteral(":")));
    timeRow->addWidget(m_minute);
    clock->addStretch();
    clock->addWidget(time);
    clock->addStretch();
    column->addLayout(clock);
    const PickerFooter footer = PickerFooter::addTo(column, QStringLiteral("dateTime"));

    connect(m_button, &FieldButton::clicked, this, &FormDateTime::openPicker);
    connect(footer.clear, &QPushButton::clicked, this, &FormDateTime::clear);
    connect(footer.apply, &QPushButton::clicked, this, &FormDateTime::apply);
    refresh();
}

QVariant FormDateTime::value() const
{
    return m_value.isValid() ? QVariant(m_value) : QVariant();
}

void FormDateTime::setValue(const QVariant &value)
{
    QDateTime when;
    if (value.typeId() == QMetaType::QDateTime)
        when = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        when = value.toDate().startOfDay();
    else if (!value.toString().trimmed().isEmpty())
        when = parseDateTime(value.toString());
    // Compared before m_value is overwritten. Qt treats all invalid QDateTimes as equal, so
    // clearing an empty field emits no valueChanged.
    const bool changed = when != m_value;
    m_value = when.isValid() ? when : QDateTime();
    refresh();
    if (changed)
        emit valueChanged(this->value());
}

void FormDateTime::setMinimum(const QDateTime &minimum)
{
    m_minimum = minimum;
    // The calendar can bar whole days only; apply checks the time of day. A value already stored
    // is left alone, even if it is earlier.
    m_calendar->setMinimumDate(minimum.isValid() ? minimum.date() : QDate(1900, 1, 1));
}

void FormDateTime::openPicker()
{
    m_popup->setLayoutDirection(layoutDirection());
    QDateTime start = m_value.isValid() ? m_value : Clock::current().now();
    if (m_minimum.isValid() && start < m_minimum)
        start = m_minimum;
    m_calendar->setSelectedDate(start.date());
    m_hour->setCurrentIndex(start.time().hour());
    m_minute->setCurrentIndex(start.time().minute());
    m_popup->adjustSize();
    // Right-to-left layouts line up the right edges: a 200 px button and a 300 px popup give x =
    // -100. adjustSize has to run first for the width to be current.
    const QPoint at = m_button->mapToGlobal(
        QPoint(layoutDirection() == Qt::RightToLeft ? m_button->width() - m_popup->width() : 0, m_button->height() + 4));
    m_popup->move(at);
    m_popup->show();
}

void FormDateTime::pick(const QDateTime &when)
{
    m_calendar->setSelectedDate(when.date());
    m_hour->setCurrentIndex(when.time().hour());
    m_minute->setCurrentIndex(when.time().minute());
}

void FormDateTime::apply()
{
    // Seconds become zero. With a minimum of 10:30:20, a pick of 10:30 on that day is earlier and
    // turns into the minimum.
    QDateTime picked(m_calendar->selectedDate(), QTime(m_hour->currentIndex(), m_minute->currentIndex()));
    if (m_minimum.isValid() && picked < m_minimum)
        picked = m_minimum;
    m_popup->hide();
    setValue(picked);
    emit edited();
}

void FormDateTime::clear()
{
    m_popup->hide();
    setValue(QVariant());
    emit edited();
}

void FormDateTime::refresh()
{
    m_button->setValueText(m_value.isValid() ? m_value.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString());
}
