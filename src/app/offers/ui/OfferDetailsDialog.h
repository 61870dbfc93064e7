#pragma once

#include "host/sql/SqlRow.h"

#include <QDialog>

class OfferStore;
class QGridLayout;
class QLabel;
class QVBoxLayout;

// "Show Record" of an offer: its fields for its kind, the tiers of a tiered offer and the
// assigned products.
class OfferDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    OfferDetailsDialog(OfferStore &store, const SqlRow &offer, QWidget *parent = nullptr);

    // The shown value of a row by its label (tests).
    QString valueOf(const QString &label) const;
    QLabel *productsLabel() const { return m_products; }

private:
    void addRow(const QString &label, const QString &value);
    void addWidgetRow(const QString &label, QWidget *value);
    void loadProducts(qint64 offerId);

    OfferStore &m_store;
    QGridLayout *m_grid;
    QVBoxLayout *m_column;
    QLabel *m_productsTitle;
    QLabel *m_products;
    int m_rows = 0;
};
