#pragma once

#include "app/operations/ShiftSummary.h"
#include "host/sql/SqlRow.h"

#include <QDialog>

class FormNumber;
class NoteButton;
class PageSession;
class QLabel;
class QPushButton;
class QWidget;
class StatusTag;

// Ends the signed-in user's open shift with the cash counted in the drawer. With
// `shifts.details` it shows the figures that closing will store (summed again from the
// documents, so "Balanced" here is "Balanced" in the stored shift), the comparison with
// the counted cash and "Print"; without it only the count. "Close" waits for a count (0 is
// a count).
class CloseShiftDialog : public QDialog
{
    Q_OBJECT

public:
    CloseShiftDialog(PageSession &session, QWidget *parent = nullptr);

    FormNumber *countedField() const { return m_counted; }
    NoteButton *noteButton() const { return m_note; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *printButton() const { return m_print; }
    QWidget *totalsPanel() const { return m_totals; }
    QWidget *comparisonPanel() const { return m_comparison; }
    const ShiftSummary &figures() const { return m_summary; }

    void closeShift();
    void print();

private:
    QWidget *buildTotals();
    QWidget *buildComparison();
    void countChanged();
    std::optional<double> counted() const;

    PageSession &m_session;
    SqlRow m_shift;
    ShiftSummary m_summary;
    bool m_details = false;
    FormNumber *m_counted;
    NoteButton *m_note;
    QPushButton *m_close;
    QPushButton *m_print = nullptr;
    QWidget *m_totals = nullptr;
    QWidget *m_comparison = nullptr;
    QLabel *m_expectedValue = nullptr;
    QLabel *m_countedValue = nullptr;
    QLabel *m_differenceValue = nullptr;
    StatusTag *m_result = nullptr;
};
