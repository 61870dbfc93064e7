#pragma once

#include "app/pos/LineEditDraft.h"

#include <QDialog>
#include <QList>
#include <QVariant>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TillSession;

// Editing one cart line: unit, price, discount (amount or percentage), tax, modifiers and
// installment plan, with the line total; "Done" writes it into the cart (after a
// confirmation when the price is below the stock cost).
class LineEditDialog : public QDialog
{
    Q_OBJECT
public:
    LineEditDialog(TillSession &till, int index, QWidget *parent = nullptr);

    const LineEditDraft &draft() const { return m_draft; }
    QDoubleSpinBox *priceField() const { return m_price; }
    QDoubleSpinBox *discountField() const { return m_discount; }
    QPushButton *amountKind() const { return m_amountKind; }
    QPushButton *percentKind() const { return m_percentKind; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *grossLabel() const { return m_gross; }
    QComboBox *unitField() const { return m_unit; }
    // Writes the draft into the cart and closes (Done without the below-cost question).
    void applyAndClose();

private:
    void done_();
    void refresh();
    void computeStockCost();
    std::optional<SaleUnitOption> chosenUnitOption() const;

    TillSession &m_till;
    int m_index;
    qint64 m_productId = 0;
    LineEditDraft m_draft;
    QList<SaleUnitOption> m_units;
    QComboBox *m_unit = nullptr;
    QDoubleSpinBox *m_price = nullptr;
    QPushButton *m_amountKind = nullptr;
    QPushButton *m_percentKind = nullptr;
    QDoubleSpinBox *m_discount = nullptr;
    QLabel *m_discountAmount = nullptr;
    QLabel *m_gross = nullptr;
    QLabel *m_belowCost = nullptr;
    QComboBox *m_tax = nullptr;
    QComboBox *m_plan = nullptr;
    QLabel *m_planPreview = nullptr;
    QList<installment::PlanSnapshot> m_plans;
    QLabel *m_total = nullptr;
    bool m_refreshing = false;
};
