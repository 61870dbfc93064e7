#pragma once

#include "app/shell/ScanSession.h"
#include "host/sql/SqlRow.h"

#include <QDialog>

#include <optional>

class BarcodeScanButton;
class FormContactSelect;
class FormDate;
class FormInput;
class FormNumber;
class FormSelect;
class FormTextarea;
class PageSession;
class Paginator;
class PurchaseLinePages;
class PurchaseLinesModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "New Purchase" / "Edit Purchase": the supplier (with its balance and credit limit while
// deferred payments are on), the supplier's invoice number, date, status and payment, the
// lines with their products, units, costs, discounts, taxes and batch dates, a code entry
// and the camera scanner. The paid amount of a new purchase follows the total until typed.
// Saving hands the form to PurchaseStore::createOrUpdate; `saved` follows its COMMIT.
class PurchaseFormDialog : public QDialog
{
    Q_OBJECT

public:
    PurchaseFormDialog(PageSession &session, std::optional<SqlRow> purchase = std::nullopt, QWidget *parent = nullptr);

    PurchaseLinesModel *lines() const { return m_lines; }
    QTableView *view() const { return m_view; }
    FormContactSelect *supplierField() const { return m_supplier; }
    FormSelect *statusField() const { return m_status; }
    FormSelect *methodField() const { return m_method; }
    FormNumber *paidField() const { return m_paid; }
    FormNumber *discountField() const { return m_discount; }
    QLineEdit *codeEntry() const { return m_code; }
    QLabel *dueLabel() const { return m_due; }
    QLabel *balanceLabel() const { return m_balance; }
    Paginator *linePaginator() const { return m_paginator; }
    BarcodeScanButton *cameraButton() const { return m_scanner; }
    PurchaseLinePages *linePages() const { return m_pages; }

    // A code typed or scanned: its product gets a step more, else the first empty line.
    ScanReply scanCode(const QString &code, bool fromCamera = false);
    // The line of a product created from the form (`row` -1: the first empty line).
    void takeNewProduct(qint64 productId, int row = -1);
    void addRows(int count);
    void openAddSupplier();
    void chooseSupplier(const SqlRow &supplier);
    bool submit();

signals:
    void saved(const SqlRow &purchase);

private:
    void loadExisting();
    void refreshTotals();
    void refreshSupplier();
    void chooseProduct(int row, qint64 productId);
    void openProductForm(int row, const QString &barcode);
    // The cell at the end of a line: its "Add Product" (with the right) and its delete.
    QWidget *lineActions();
    int rowOfActions(const QWidget *actions) const;
    QString methodValue() const;

    PageSession &m_session;
    std::optional<SqlRow> m_purchase;
    PurchaseLinesModel *m_lines;
    QTableView *m_view;
    FormContactSelect *m_supplier;
    FormInput *m_invoice;
    FormDate *m_date;
    FormSelect *m_status;
    FormSelect *m_method;
    FormNumber *m_paid;
    FormNumber *m_discount;
    FormTextarea *m_notes;
    QLineEdit *m_code;
    BarcodeScanButton *m_scanner = nullptr;
    Paginator *m_paginator = nullptr;
    PurchaseLinePages *m_pages = nullptr;
    // The code last handed to the product form, so its entry does not also warn.
    QString m_codeForNewProduct;
    QLabel *m_empty;
    QLabel *m_balance;
    QLabel *m_subtotal;
    QLabel *m_tax;
    QLabel *m_total;
    QLabel *m_due;
    QPushButton *m_save;
    bool m_paidTyped = false;
    int m_supplierRequest = 0;
};
