#pragma once

#include "app/shell/ui/FormField.h"

#include <QDateTime>

class FieldButton;
class QCalendarWidget;
class QFrame;
class QComboBox;

// A date and a 24-hour time picked without typing: a field showing "yyyy-MM-dd HH:mm" that
// opens a calendar with a time spinner; "Clear" empties it and "Apply" takes the pick. The
// value is a QDateTime, or null while empty. A minimum keeps earlier moments from being
// picked (the end of a period after its start).
class FormDateTime : public FormField
{
    Q_OBJECT

public:
    explicit FormDateTime(const QString &name, QWidget *parent = nullptr);

    QVariant value() const override;
    // A QDateTime, a QDate or stored text; anything else empties the field.
    void setValue(const QVariant &value) override;
    void setMinimum(const QDateTime &minimum);

    void openPicker();
    // What the picker holds before Apply (tests drive it as clicks would).
    void pick(const QDateTime &when);
    void apply();
    void clear();
    QFrame *picker() const { return m_popup; }

private:
    void refresh();

    QDateTime m_value;
    QDateTime m_minimum;
    FieldButton *m_button;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
    QComboBox *m_hour;
    QComboBox *m_minute;
};
