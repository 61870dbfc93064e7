#pragma once

#include <QDate>
#include <QVariant>
#include <QWidget>

class FieldButton;
class QCalendarWidget;
class QFrame;

// A range date picker without typing: a field showing "yyyy-MM-dd - yyyy-MM-dd" that
// opens a calendar; the first click picks the start, the second the end. "Clear" sends
// null; "Apply" sends the start and the end, the start and null when only one day was
// picked, or null when nothing was.
class DateRangeField : public QWidget
{
    Q_OBJECT

public:
    explicit DateRangeField(QWidget *parent = nullptr);

    // Null, or a list of two items: a QDate and a QDate or null.
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    void setPlaceholder(const QString &text);

    void openPicker();
    // What the picker holds before Apply (tests drive it as clicks would).
    void pickDay(const QDate &day);
    void apply();
    void clear();
    QFrame *picker() const { return m_popup; }

    static QString display(const QVariant &value);

signals:
    void valueChanged(const QVariant &value);

private:
    void paintRange();

    QVariant m_value;
    QDate m_start;
    QDate m_end;
    bool m_freshPick = true;
    FieldButton *m_button;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
};
