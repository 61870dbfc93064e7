#pragma once

#include "host/sql/SqlRow.h"

#include <QDialog>

#include <optional>

class FormDateTime;
class FormNumber;
class FormSelect;
class FormTextarea;
class PageSession;
class QPushButton;

// Opens or corrects a shift from the shifts page: cashier, start and end time (a shift
// with an end time is saved closed, without one open), opening balance and notes.
class ShiftFormDialog : public QDialog
{
    Q_OBJECT

public:
    ShiftFormDialog(PageSession &session, std::optional<SqlRow> shift = std::nullopt, QWidget *parent = nullptr);

    FormSelect *cashierField() const { return m_cashier; }
    FormDateTime *startField() const { return m_start; }
    FormDateTime *endField() const { return m_end; }
    FormNumber *openingField() const { return m_opening; }
    FormTextarea *notesField() const { return m_notes; }

    bool validate();
    void submit();

signals:
    void saved(qint64 id);

private:
    PageSession &m_session;
    std::optional<SqlRow> m_shift;
    FormSelect *m_cashier = nullptr;
    FormDateTime *m_start;
    FormDateTime *m_end;
    FormNumber *m_opening;
    FormTextarea *m_notes;
    QPushButton *m_save;
};
