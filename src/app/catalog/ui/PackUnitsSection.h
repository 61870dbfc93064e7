#pragma once

#include "app/catalog/PackUnitRow.h"
#include "app/shell/ui/SelectOption.h"

#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QComboBox;

// The "Pack Units" rows of the product form: unit, pack size, the three pack prices and the
// pack's codes. Prices not typed by hand follow the product's prices times the pack size.
class PackUnitsSection : public QWidget
{
    Q_OBJECT

public:
    struct Columns
    {
        bool cost = true;
        bool wholesale = true;
        bool barcode = true;
        bool sku = true;
    };

    explicit PackUnitsSection(QWidget *parent = nullptr);

    void setUnitOptions(const SelectOptions &options);
    void setColumns(const Columns &columns);
    void setRows(const QList<PackUnitRow> &rows);
    QList<PackUnitRow> rows() const;
    void addRow(const PackUnitRow &row = {});
    // Writes the following prices into the rows not typed by hand.
    void followPrices(const QString &cost, const QString &sale, const QString &wholesale, int digits);
    void setError(const QString &message);
    int rowCount() const { return int(m_rows.size()); }
    // Narrow screens: each row is a card of labelled fields, its codes with a camera button.
    void setNarrow(bool narrow);
    bool isNarrow() const { return m_narrow; }

signals:
    // A pack size changed: the owner makes the prices follow again.
    void factorChanged();

private:
    struct RowWidgets
    {
        QWidget *host = nullptr;
        QVariant id;
        QComboBox *unit = nullptr;
        QLineEdit *factor = nullptr;
        QLineEdit *cost = nullptr;
        QLineEdit *sale = nullptr;
        QLineEdit *wholesale = nullptr;
        QLineEdit *barcode = nullptr;
        QLineEdit *sku = nullptr;
        // What a column setting hides: the field, or in a card the field with its label.
        QWidget *costCell = nullptr;
        QWidget *wholesaleCell = nullptr;
        QWidget *barcodeCell = nullptr;
        QWidget *skuCell = nullptr;
    };
    void applyColumns(const RowWidgets &row) const;
    void layOutLine(RowWidgets &row, QWidget *remove);
    void layOutCard(RowWidgets &row, QWidget *remove);
    void rebuild();

    QList<RowWidgets> m_rows;
    QWidget *m_rowsHost;
    QWidget *m_header = nullptr;
    QList<QLabel *> m_headers;
    QLabel *m_error;
    SelectOptions m_unitOptions;
    Columns m_columns;
    bool m_narrow = false;
};
