#pragma once

#include <QDialog>

class PageSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

// "Latest invoices": the 12 newest sales of every branch, or the one with the typed invoice
// number (250 ms after the last key); each can be printed again and, for a user who may
// create sales returns, a completed sale can be refunded.
class RecentInvoicesDialog : public QDialog
{
    Q_OBJECT
public:
    RecentInvoicesDialog(PageSession &session, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    int rowCount() const { return m_rows; }
    // The "Refund" buttons of the listed rows, in list order (none without the permission).
    QList<QPushButton *> refundButtons() const;
    void load();
    // Prints a stored sale's receipt as after a sale; "stop" prints through the preview.
    static void reprint(PageSession &session, qint64 saleId);

private:
    PageSession &m_session;
    QLineEdit *m_search;
    QTimer *m_debounce;
    QVBoxLayout *m_list;
    QLabel *m_empty;
    int m_rows = 0;
};
