#pragma once

#include "app/printing/LabelRow.h"
#include "app/printing/PurchaseLabelLine.h"

#include <QDialog>
#include <QJsonObject>

class PageSession;
class QLabel;
class QPushButton;
class QTableWidget;

// The barcode labels of a purchase's lines, with the options saved on the labels page: one
// row per product or product unit that has a barcode, the count defaulting to the quantity
// received.
class PrintLabelsDialog : public QDialog
{
    Q_OBJECT
public:
    PrintLabelsDialog(PageSession &session, const QList<PurchaseLabelLine> &lines, QWidget *parent = nullptr);

    // Installs the dialog behind the purchases list's "Print Barcode Labels".
    static void install();

    const QList<LabelRow> &rows() const { return m_rows; }
    // The rows as they go to the printer.
    QList<LabelRow> rowsToPrint() const;
    void print();

private:
    void refreshTotal();
    // The options saved on the labels page, with the shop's name.
    QJsonObject labelOptions() const;

    PageSession &m_session;
    QList<LabelRow> m_rows;
    QTableWidget *m_table;
    QLabel *m_total;
    QPushButton *m_print;
};
