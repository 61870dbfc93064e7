#pragma once

#include "host/sql/SqlRow.h"

#include <QDialog>
#include <QTimer>

#include <optional>

class FigureSection;
class FormInput;
class FormNumber;
class FormSelect;
class FormTextarea;
class PageSession;
class QPushButton;
class QVBoxLayout;
class ScheduleBuilder;

// Creates or edits an installment plan: name, state, down payment and interest, notes, the
// payment schedule, and a preview of the schedule for a price.
class InstallmentPlanDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int UniqueDelayMs = 500;

    InstallmentPlanDialog(PageSession &session, std::optional<SqlRow> plan = std::nullopt, QWidget *parent = nullptr);

    FormInput *nameField() const { return m_name; }
    FormNumber *downPaymentField() const { return m_down; }
    FormNumber *interestField() const { return m_interest; }
    FormNumber *priceField() const { return m_price; }
    ScheduleBuilder *schedule() const { return m_schedule; }
    // The preview's rows as shown: label and amount.
    QList<QPair<QString, QString>> previewRows() const { return m_previewRows; }

    void checkUnique();
    bool validate();
    void submit();

signals:
    void saved(qint64 id);

private:
    void refreshPreview();

    PageSession &m_session;
    std::optional<SqlRow> m_plan;
    FormInput *m_name;
    FormSelect *m_active;
    FormNumber *m_down;
    FormNumber *m_interest;
    FormTextarea *m_notes;
    ScheduleBuilder *m_schedule;
    FormNumber *m_price;
    QVBoxLayout *m_previewSlot;
    FigureSection *m_preview = nullptr;
    QList<QPair<QString, QString>> m_previewRows;
    QPushButton *m_save;
    QTimer m_uniqueTimer;
    bool m_nameTaken = false;
};
