#pragma once

#include "app/catalog/LookupProduct.h"
#include "app/purchases/PurchaseLine.h"
#include "app/purchases/PurchaseTotals.h"

#include <QAbstractTableModel>

// The lines of the purchase form: one row per line with its product's units and shelf life,
// so the unit, cost, tax and batch dates follow the product the user picks. Totals are the
// store's (PurchaseTotals); the model only edits.
class PurchaseLinesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Number, Product, Unit, Quantity, UnitCost, Discount, Tax, PackingDate, ExpiryDate, LineTotal, Remove };
    struct TaxRate
    {
        QVariant id;
        QString label;
        double rate = 0;
    };
    struct Entry
    {
        PurchaseLine line;
        QString productName;
        QList<LookupUnit> units;
        int unitIndex = 0;
        bool allowExpiry = false;
        QVariant expireAfterValue;
        QString expireAfterType;
    };

    PurchaseLinesModel(bool withDates, double fractionStep, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The column shown at `section` (the date columns only with expiry tracking).
    Column columnAt(int section) const;
    int sectionOf(Column column) const;

    void setTaxRates(const QList<TaxRate> &rates) { m_taxRates = rates; }
    const QList<TaxRate> &taxRates() const { return m_taxRates; }
    QString taxLabel(const QVariant &id) const;

    const Entry &entry(int row) const { return m_entries.at(row); }
    QList<PurchaseLine> lines() const;
    PurchaseTotals totals(double documentDiscount) const;
    bool hasCountedLine() const;

    void appendEmpty(int count = 1);
    void removeLine(int row);
    // Removes up to `count` empty lines at the end.
    void dropTrailingEmpty(int count);
    void setEntry(int row, const Entry &entry);
    // A product chosen for the line: its own unit, cost, tax, dates and one step.
    void setProduct(int row, const LookupProduct &product);
    void setUnit(int row, int unitIndex);
    // A scanned product: one step more on its line in its own unit, else the first empty
    // line, else a new one. Returns the row.
    int addScanned(const LookupProduct &product);
    int firstEmptyRow() const;
    double stepOf(int row) const;

signals:
    void linesChanged();

private:
    void touch(int row);

    bool m_withDates;
    double m_fractionStep;
    QList<Entry> m_entries;
    QList<TaxRate> m_taxRates;
};
