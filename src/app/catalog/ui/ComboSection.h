#pragma once

#include "app/catalog/ComboScan.h"
#include "app/catalog/LookupProduct.h"

#include <QWidget>

class BarcodeScanButton;
class FormSelect;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The combo part of the product form: component rows (product and quantity), the scan field
// and the camera that add components by code (barcode and SKU as the shop uses them), and the
// estimated cost from the components.
class ComboSection : public QWidget
{
    Q_OBJECT

public:
    explicit ComboSection(QWidget *parent = nullptr);

    void setCandidates(const SqlRows &candidates, const std::optional<qint64> &comboId);
    void setScanVisible(bool visible);
    // Which codes a scanned text is matched against (`allow_barcode`, `allow_sku`).
    void setCodeColumns(LookupCodeColumns columns) { m_columns = columns; }
    BarcodeScanButton *cameraButton() const { return m_camera; }
    void setRows(const QList<ComboComponentRow> &rows);
    QList<ComboComponentRow> rows() const;
    // Sum of the candidates' cost price times the quantities (not rounded).
    double estimatedCost() const;
    // What the Enter field does; the message is shown as a warning toast on failure.
    ComboScan::Result addByCode(const QString &code);
    void setError(const QString &message);
    void setDigits(int digits) { m_digits = digits; }

private:
    void rebuild();
    void refreshCost();

    SqlRows m_candidates;
    std::optional<qint64> m_comboId;
    QList<ComboComponentRow> m_rows;
    QList<QPair<FormSelect *, QLineEdit *>> m_widgets;
    QWidget *m_rowsHost;
    QVBoxLayout *m_rowsLayout;
    QLineEdit *m_scan;
    BarcodeScanButton *m_camera;
    LookupCodeColumns m_columns;
    QLabel *m_cost;
    QLabel *m_error;
    int m_digits = 2;
};
