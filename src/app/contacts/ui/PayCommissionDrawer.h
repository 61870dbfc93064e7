#pragma once

#include "app/contacts/CommissionPayForm.h"
#include "app/shell/ui/Drawer.h"
#include "host/sql/SqlRow.h"

#include <QObject>
#include <QPointer>

class FigureBox;
class FormNumber;
class PageSession;
class QLabel;
class QPushButton;
class QWidget;

// Pays commission: one sale's marketer commission, or a marketer's, partner's or
// representative's unpaid commission oldest sale first. Opens at the end side of the window.
class PayCommissionDrawer : public QObject
{
    Q_OBJECT

public:
    PayCommissionDrawer(PageSession &session, CommissionPayForm::Mode mode, SqlRow record, QWidget *window);
    ~PayCommissionDrawer() override;

    // Deletes this object and its drawer once the drawer has slid away after a close, for
    // callers that open one per click.
    void deleteWhenClosed();

    void open();
    void pay();
    Drawer *drawer() const { return m_drawer; }
    FormNumber *amountField() const { return m_amount; }
    QPushButton *payButton() const { return m_pay; }
    const CommissionPayForm &figures() const { return m_form; }
    static QString buttonText(CommissionPayForm::Mode mode);

signals:
    void paid();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    PageSession &m_session;
    CommissionPayForm::Mode m_mode;
    SqlRow m_record;
    CommissionPayForm m_form;
    QPointer<Drawer> m_drawer;
    bool m_deleteWhenClosed = false;
    FigureBox *m_total = nullptr;
    FigureBox *m_paidValue = nullptr;
    FigureBox *m_unpaid = nullptr;
    QLabel *m_error = nullptr;
    FormNumber *m_amount = nullptr;
    QPushButton *m_pay = nullptr;
};
