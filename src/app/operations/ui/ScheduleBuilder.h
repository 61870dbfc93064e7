#pragma once

#include "app/operations/InstallmentMath.h"

#include <QWidget>

class FormNumber;
class QComboBox;
class QLabel;
class QVBoxLayout;

// A plan's payment schedule, edited row by row (description, share, due after and its
// unit) or generated as an equal split; the total of the shares shows under the rows and
// turns amber when it is not 100.
class ScheduleBuilder : public QWidget
{
    Q_OBJECT

public:
    explicit ScheduleBuilder(QWidget *parent = nullptr);

    QList<installment::PlanItem> payments() const { return m_items; }
    void setPayments(const QList<installment::PlanItem> &items);
    void setError(const QString &message);
    QString error() const;

    // What the buttons do.
    void addPayment();
    void removePayment(int index);
    void generate();
    void setGenerator(int count, int every, const QString &unit);

    QString totalText() const;
    bool isTotalOff() const;

    // "Days", "Months", "Years" by the stored unit.
    static QString unitLabel(const QString &unit);

signals:
    void changed();

private:
    void rebuildRows();
    void refreshTotal();
    QWidget *rowFor(int index);

    QList<installment::PlanItem> m_items;
    QLabel *m_error;
    QVBoxLayout *m_rows;
    QLabel *m_empty;
    QLabel *m_total;
    FormNumber *m_count;
    FormNumber *m_every;
    QComboBox *m_unit;
};
