#pragma once

#include "app/catalog/LookupProduct.h"
#include "host/sql/SqlRow.h"

#include <QDialog>

#include <functional>
#include <optional>

class BarcodeScanButton;
class FormContactSelect;
class FormSelect;
class FormTextarea;
class PageSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The return of goods sold before the shop used the system: a customer (or none), the
// payment method and free lines of returnable products in any of their sale units, found
// by name, SKU or barcode or by a scanned code.
class RefundWithoutInvoiceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RefundWithoutInvoiceDialog(PageSession &session, QWidget *parent = nullptr);

    // Opens the dialog once the shift gate lets it; `saved` runs with the created return.
    static void openGated(PageSession &session, QWidget *parent, std::function<void(const SqlRow &)> saved = {});

    // One line of the return.
    struct Line
    {
        std::optional<LookupProduct> product;
        int unitIndex = 0; // into product->units
        double quantity = 0;
        double unitPrice = 0;
        double discount = 0;

        const LookupUnit *unit() const;
        double total() const { return quantity * unitPrice - discount; }
    };

    const QList<Line> &lines() const { return m_lines; }
    FormContactSelect *customerField() const { return m_customer; }
    FormSelect *methodField() const { return m_method; }
    QLineEdit *codeField() const { return m_code; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *emptyLabel() const { return m_empty; }
    double refundTotal() const;

    void addLine();
    void removeLine(int index);
    // Puts the product (in `unitIndex`) on line `index` with its price and one step.
    void choose(int index, const LookupProduct &product, int unitIndex = 0);
    void setUnit(int index, int unitIndex);
    void setQuantity(int index, double quantity);
    void setDiscount(int index, double discount);
    // A typed or scanned code; returns what the scanner shows (empty when a line took it).
    QString scan(const QString &code, bool fromCamera = false);
    void save();

signals:
    void saved(const SqlRow &saleReturn);

private:
    void rebuild();
    void refreshTotals();
    double stepOf(const Line &line) const;

    PageSession &m_session;
    QList<Line> m_lines;
    FormContactSelect *m_customer = nullptr;
    FormSelect *m_method = nullptr;
    FormTextarea *m_notes = nullptr;
    QLineEdit *m_code = nullptr;
    BarcodeScanButton *m_camera = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<QLabel *> m_lineTotals;
    QLabel *m_empty = nullptr;
    QLabel *m_total = nullptr;
};
