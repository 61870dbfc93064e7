/*
 * Holds one day in a QDateEdit, which has no empty state of its own, so its minimum date plays
 * that part: value() turns it into null, and setValue turns anything unreadable into it.
 */
#include "app/shell/ui/FormDate.h"

#include "app/core/Clock.h"

#include <QDateEdit>

FormDate::FormDate(const QString &name, QWidget *parent) : FormField(name, parent), m_edit(new QDateEdit)
{
    m_edit->setObjectName(QStringLiteral("date_") + name);
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QString::fromLatin1(stamp::kDateFormat));
    // The day before the minimum stands for "no date" and shows as an empty field.
    m_edit->setMinimumDate(QDate(1999, 12, 31));
    // A space, because Qt ignores an empty special text and would show the date.
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_edit->setDate(m_edit->minimumDate());
    m_edit->setLayoutDirection(Qt::LeftToRight);
    setEditor(m_edit);
    connect(m_edit, &QDateEdit::dateChanged, this, [this] {
        emit valueChanged(value());
        emit edited();
    });
}

QVariant FormDate::value() const
{
    if (m_edit->date() == m_edit->minimumDate())
        return QVariant();
    return m_edit->date().toString(stamp::kDateFormat);
}

void FormDate::setValue(const QVariant &value)
{
    // Ten characters cut off a time: "2024-03-05 14:30:00" is read as "2024-03-05".
    const QDate day = value.metaType().id() == QMetaType::QDate ? value.toDate()
                                                                : QDate::fromString(value.toString().left(10), Qt::ISODate);
    m_edit->setDate(day.isValid() ? day : m_edit->minimumDate());
}
